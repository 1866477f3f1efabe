/* Sanitizer settings of every suite and of the programs the suites start,
 * compiled in so that a program run by hand behaves as under ctest. Leaks
 * that the X, Xt and Motif libraries keep for the life of the process are
 * not ours. */
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}
extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
/* The suppressions are expected: a program's standard error stays its own. */
extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libX11.so\n"
           "leak:libXt.so\n"
           "leak:libXm.so\n"
           "leak:libXext.so\n"
           "leak:libXi.so\n"
           "leak:libxcb.so\n"
           "leak:libfontconfig.so\n";
}


/* Called by the suites' main: nothing else refers to this object, and an
 * archive gives only the objects a program refers to. */
void lorvo_sanitizer_options_linked() {}
