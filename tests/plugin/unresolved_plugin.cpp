// A plug-in that calls a function no library defines: loading it must fail at once, not at the call.
extern "C" void PelorusTestFunctionNobodyDefines();

extern "C" __attribute__((visibility("default"))) void PLDRelease() { PelorusTestFunctionNobodyDefines(); }
