#include "ui/frame/window_place.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

namespace quorlax {

std::vector<WindowRect> ScreenAreas() {
    std::vector<WindowRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->availableGeometry();
        areas.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    return areas;
}

void FillScreenIfNotMaximised(QMainWindow& window) {
    // Maximising is the window manager's work; with none, the request is dropped and the window
    // keeps its first size. Once the window had its chance to be placed, it is then given the
    // screen's area itself.
    QTimer::singleShot(kMaximiseWaitMs, &window, [&window] {
        const QScreen* screen = window.screen();
        if (screen == nullptr || !window.isVisible() || !window.isMaximized()) {
            return;
        }
        const QRect area = screen->availableGeometry();
        const QRect frame = window.frameGeometry();
        if (frame.width() < area.width() * 9 / 10 || frame.height() < area.height() * 9 / 10) {
            window.setGeometry(area);
        }
    });
}

void ShowRemembered(QMainWindow& window, QSplitter* splitter, const CWindowMemory& memory) {
    if (splitter != nullptr && memory.jobListHeight > 0) {
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        splitter->setSizes({memory.jobListHeight, std::max(0, total - memory.jobListHeight)});
    }
    const WindowPlacement place = PlaceWindow(memory, ScreenAreas());
    if (!place.remembered) {
        window.showMaximized();
        FillScreenIfNotMaximised(window);
        return;
    }
    // The normal geometry first, so that un-maximising goes back to it.
    window.setGeometry(place.normal.x, place.normal.y, place.normal.width, place.normal.height);
    if (place.maximised) {
        window.showMaximized();
        FillScreenIfNotMaximised(window);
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
