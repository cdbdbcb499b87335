#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

/// Lays a module out as a page: a heading, a short explanation of what the page shows, then the
/// module's own widgets, which go into the returned layout.
QVBoxLayout* of_pagelayout(QWidget* page, const QString& heading, const QString& blurb);
