// Default sanitizer options of the fuzz targets: undefined behaviour stops the run like a crash, so a
// target run by hand fails the same way as under tools/fuzz.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
