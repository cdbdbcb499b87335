#pragma once

namespace zemexp {

/// Qt lists a tab bar's tabs and scroll buttons to a screen reader, but not the buttons on the
/// tabs, so a reader never finds a tab's close button. The strip's bar is read as its tabs, then
/// their close buttons, then the scroll buttons; a tab pressed by a reader changes tab the way a
/// click does (asking first). Installs the factory once; later calls do nothing.
void of_installsheettabbaraccessibility();

} // namespace zemexp
