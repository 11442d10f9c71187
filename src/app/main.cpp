#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Varnolt");
  window.resize(750, 522);
  window.show();
  return app.exec();
}
