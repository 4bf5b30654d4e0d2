/* The mark that makes mexFunction a module's one export.
 *
 * Modules are compiled with hidden symbols by default (-fvisibility=hidden
 * on ELF targets), so that nothing of the support library is seen by the
 * host or binds to another module's copy; a Windows DLL exports only what
 * is marked for export.  Whichever mex.h the module is compiled against
 * (ours, GNU Octave's, MATLAB's), its definition of mexFunction carries
 * this mark. */
#ifndef MODULES_MEX_EXPORT_H
#define MODULES_MEX_EXPORT_H

#if defined(_WIN32)
#define MEX_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define MEX_EXPORT __attribute__((visibility("default")))
#else
#define MEX_EXPORT
#endif

#endif
