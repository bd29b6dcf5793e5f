// Placeholder: the skinned window is being built.
#pragma once

#include <QWidget>

class SkinView;

class PlayerSkinnedWindow : public QWidget {
    Q_OBJECT

public:
    PlayerSkinnedWindow(SkinView* skinView, QWidget* parent = nullptr);

    void SetSkinInfo(int imageWidth, int imageHeight, int orientation, double diagonalSize);
    void InitGeometry();
    void AddToolBarWidth(int width);
    void UpdateMask();
    void CenterOnScreen();
    void Rotate(int orientation, double angle);
    int GetImageWidth() const { return imageWidth; }
    int GetImageHeight() const { return imageHeight; }
    int GetOrientation() const { return orientation; }
    bool GetZoomStatus() const { return zoomStatus; }

public slots:
    void EnterZoomStatus() { zoomStatus = true; }
    void ExitZoomStatus() { zoomStatus = false; }
    void ShowLoading() {}
    void ShowMaximized() {}
    void ShowNormal() {}
    void AdjustLoadingPos() {}

private:
    SkinView* skinView = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;
    int orientation = 0;
    double diagonalSize = 0.0;
    bool zoomStatus = false;
};
