// Preloaded into the program by tst_wayland: Qt's Wayland frame thread takes
// 50 ms to handle a frame callback, so that the program is asked to end
// while it does, as a real session may ask at any moment. (Not 100 ms or
// more: Qt then takes the frame for lost and paints again meanwhile.)

#include <dlfcn.h>
#include <pthread.h>

#include <chrono>
#include <cstring>
#include <thread>

struct wl_proxy;

extern "C" __attribute__((visibility("default"))) void wl_proxy_destroy(wl_proxy *proxy)
{
    using Destroy = void (*)(wl_proxy *);
    // Qt's Wayland plugin, and the library with it, is loaded after this one.
    static const auto destroy = reinterpret_cast<Destroy>(
        dlsym(dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD), "wl_proxy_destroy"));
    // Both of Qt's event threads bear this name (cut to 15 characters); only
    // the frame thread dispatches, and it destroys nothing but callbacks.
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (std::strcmp(name, "WaylandEventThr") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    destroy(proxy);
}
