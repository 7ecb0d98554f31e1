#include <QApplication>

#include "app/qt_platform.h"
#include "app/settings.h"
#include "frame/main_frame.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    quorlax::InstallQtMessageHandler();

    quorlax::LoadSettings();
    quorlax::Settings().PrepareDataDir();

    int rc = 0;
    {
        quorlax::CMainFrame frame;
        frame.showMaximized();
        rc = QApplication::exec();
    }
    quorlax::SaveSettings();
    return rc;
}
