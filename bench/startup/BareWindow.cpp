// The yardstick of the start-up benchmark: an empty Qt Widgets window, linked
// with the front end's shared libraries and nothing of ours, shown as soon as
// the application exists. The benchmark gives it the front end's OpenGL
// integration setting.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    return app.exec();
}
