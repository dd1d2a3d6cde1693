// Finding an export of a library that another loaded library brought in: varns-roll asks the
// rules library that the plug-in loaded for its own extension. Any thread; finds, loads nothing.
#pragma once

namespace host {

// The address of the export `name` of the module that `library` (a handle from loading the
// plug-in) depends on: on Windows the module that GetModuleHandleW gives for `module_file`
// ("Common.dll"); elsewhere dlsym through `library`'s handle, which searches it and the libraries
// it loaded. Null when there is none.
void* ModuleSymbol(void* library, const wchar_t* module_file, const char* name);

}  // namespace host
