// Preloaded into sanitized test runs that create a GL context: the GL driver
// (Mesa's swrast_dri.so) is unloaded when the X display closes, before the
// leak check runs, and then the blocks its globals still point to look leaked
// and cannot be traced to a module. Keeping every library loaded until the
// process ends lets the leak check see those globals.
extern "C" int dlclose(void *)
{
    return 0;
}
