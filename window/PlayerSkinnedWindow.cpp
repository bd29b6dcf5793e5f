#include "window/PlayerSkinnedWindow.h"

PlayerSkinnedWindow::PlayerSkinnedWindow(SkinView* view, QWidget* parent)
    : QWidget(parent), skinView(view)
{
}

void PlayerSkinnedWindow::SetSkinInfo(int width, int height, int orient, double diagonal)
{
    imageWidth = width;
    imageHeight = height;
    orientation = orient;
    diagonalSize = diagonal;
}

void PlayerSkinnedWindow::InitGeometry() { resize(imageWidth, imageHeight); }
void PlayerSkinnedWindow::AddToolBarWidth(int width) { resize(this->width() + width, height()); }
void PlayerSkinnedWindow::UpdateMask() {}
void PlayerSkinnedWindow::CenterOnScreen() {}
void PlayerSkinnedWindow::Rotate(int orient, double) { orientation = orient; }
