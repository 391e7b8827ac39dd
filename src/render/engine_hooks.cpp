// Placeholder engine hooks until the compositor lands: the entry points exist and do nothing.
#include "unity_interfaces.h"

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginLoad(IUnityInterfaces*) {}
extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginUnload() {}
