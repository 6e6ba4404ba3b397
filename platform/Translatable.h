#pragma once

// Marks a text of the Qt-free code for the translation tools, which read the macro by its
// name. The code keeps the source text; the window translates it where it shows it, with
// the same context. The definition is Qt's own, so that both may be seen in one unit.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
