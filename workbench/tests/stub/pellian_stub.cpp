// Stands in for the belief-net program in the workbench's tests: writes its
// arguments, one a line, to "<its own path>.args", then stays up for
// TESMIRA_STUB_MS milliseconds (default 1000) as a program with a window does.
// With TESMIRA_STUB_WINDOW="left,top,width,height" it shows a window of that
// place meanwhile.
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  {
    std::ofstream out(std::string(argv[0]) + ".args");
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  }
  const char* ms = std::getenv("TESMIRA_STUB_MS");
  const int wait = ms ? std::atoi(ms) : 1000;
  if (const char* place = std::getenv("TESMIRA_STUB_WINDOW")) {
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const QStringList p = QString(place).split(',');
    QWidget window;
    window.setWindowTitle("Pellian stand-in");
    if (p.size() == 4) window.setGeometry(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt());
    window.show();
    QTimer::singleShot(wait, &app, &QApplication::quit);
    return app.exec();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  return 0;
}
