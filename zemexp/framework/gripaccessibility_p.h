#pragma once

namespace zemexp {

/// Qt reads a splitter's handle and a status bar's size grip as a "grip", which screen readers
/// announce as an unknown object. Inside the framework's split container and status bar they are
/// read as a separator and as a picture, each by name. Installs the factory once; later calls do
/// nothing.
void of_installgripaccessibility();

} // namespace zemexp
