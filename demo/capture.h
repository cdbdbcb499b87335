#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

/// Lets queued work, layouts and painting finish: processes events, then runs a loop of its own
/// for `ms` milliseconds. Never waits for the user.
void of_settle(int ms = 150);

/// The window's picture with each of `popups` (menus, message boxes: windows of their own) painted
/// at its place relative to the window; dialogs get a plain frame with their title. The canvas
/// grows when a popup reaches past the window.
QImage of_grab(QWidget* window, const QList<QWidget*>& popups = {});

/// Writes `image` as a PNG. False, with the reason in `error`, when it could not be written.
bool of_savepng(const QImage& image, const QString& path, QString* error);
