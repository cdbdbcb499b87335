#pragma once

// Once per fuzzer process: the tree is a widget, so a QApplication must exist, on the offscreen
// platform because fuzzing runs headless.

#include <QApplication>

#include <cstdlib>

namespace zemexp::fuzz {

inline void initapplication(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: at exit Qt's own globals may already be gone, and destroying the
    // application then crashes inside Qt. The static pointer keeps it reachable for LeakSanitizer.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
}

} // namespace zemexp::fuzz
