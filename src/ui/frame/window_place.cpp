#include "ui/frame/window_place.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>

namespace quorlax {

std::vector<WindowRect> ScreenAreas() {
    std::vector<WindowRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->availableGeometry();
        areas.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    return areas;
}

void ShowRemembered(QMainWindow& window, QSplitter* splitter, const CWindowMemory& memory) {
    if (splitter != nullptr && memory.jobListHeight > 0) {
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        splitter->setSizes({memory.jobListHeight, std::max(0, total - memory.jobListHeight)});
    }
    const WindowPlacement place = PlaceWindow(memory, ScreenAreas());
    if (!place.remembered) {
        window.showMaximized();
        return;
    }
    // The normal geometry first, so that un-maximising goes back to it.
    window.setGeometry(place.normal.x, place.normal.y, place.normal.width, place.normal.height);
    if (place.maximised) {
        window.showMaximized();
    } else {
        window.showNormal();
    }
}

void NoteWindowPlace(const QMainWindow& window, const QSplitter* splitter, CWindowMemory& memory) {
    const QRect normal = window.normalGeometry();
    if (normal.isValid()) {
        memory.normal = WindowRect{normal.x(), normal.y(), normal.width(), normal.height()};
    }
    memory.maximised = (window.windowState() & Qt::WindowMaximized) != 0;
    if (splitter != nullptr && splitter->sizes().value(0) > 0) {
        memory.jobListHeight = splitter->sizes().value(0);
    }
}

}  // namespace quorlax
