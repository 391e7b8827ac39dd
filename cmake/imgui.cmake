# Dear ImGui: taken from ORVIK_IMGUI_DIR, or fetched at a pinned commit (v1.90.4) when that is empty.
if(ORVIK_IMGUI_DIR STREQUAL "")
  include(FetchContent)
  FetchContent_Declare(imgui
    GIT_REPOSITORY https://github.com/ocornut/imgui.git
    GIT_TAG 277ae93c41314ba5f4c7444f37c4319cdf07e8cf)  # v1.90.4
  FetchContent_MakeAvailable(imgui)
  set(ORVIK_IMGUI_DIR "${imgui_SOURCE_DIR}")
endif()
if(NOT EXISTS "${ORVIK_IMGUI_DIR}/imgui.cpp")
  message(FATAL_ERROR "ORVIK_IMGUI_DIR (${ORVIK_IMGUI_DIR}) holds no Dear ImGui source tree")
endif()

# The UI library's core, without any backend: portable, used by the native overlay tests too.
add_library(orvik_imgui STATIC
  ${ORVIK_IMGUI_DIR}/imgui.cpp
  ${ORVIK_IMGUI_DIR}/imgui_draw.cpp
  ${ORVIK_IMGUI_DIR}/imgui_tables.cpp
  ${ORVIK_IMGUI_DIR}/imgui_widgets.cpp)
target_include_directories(orvik_imgui SYSTEM PUBLIC ${ORVIK_IMGUI_DIR} ${ORVIK_IMGUI_DIR}/backends)
set_target_properties(orvik_imgui PROPERTIES POSITION_INDEPENDENT_CODE ON)
