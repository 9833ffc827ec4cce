// The work-mode switch: what preview, focus and capture want of the camera,
// the panel, the menu bar and the image view when the side panel changes mode.
#include "window/tarvo.h"
#include "ui_tarvo.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

#include "camera/cameraSdk.h"
#include "app/logging.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "camera/singleFrameSettings.h"
#include "ui_managementMenu.h"

namespace {

const char* const kBlack = ":/image/black.bmp";
const char* const kScreenViewBlack = ":/image/screenviewblack.bmp";

}  // namespace

void TARVO::currentWorkingModeChanged(int workmode)
{
    if (workmode != WorkPreview && workmode != WorkFocus && workmode != WorkCapture)
        return;
    Ui::ManagementMenu* p = mgrMenu->ui;
    MainMenu* m = mainMenu;
    const bool capture = workmode == WorkCapture;

    // Image view: the focus assistant sits under the image strip in focus
    // mode only. The scroll bars are quiet meanwhile, so that re-seating the
    // image does not overwrite the scroll position kept for this mode.
    {
        const QSignalBlocker quietH(scrollArea_ImgShow->horizontalScrollBar());
        const QSignalBlocker quietV(scrollArea_ImgShow->verticalScrollBar());
        if (workmode == WorkFocus) {
            ui->label_ImgShow->setMaximumHeight(200);
            // Out of the scroll area's hands first: the area would otherwise
            // keep moving the label by its scroll bars under the layout.
            if (scrollArea_ImgShow->widget() == ui->label_ImgShow)
                scrollArea_ImgShow->takeWidget();
            delete scrollArea_ImgShow->layout();
            auto* column = new QVBoxLayout(scrollArea_ImgShow);
            column->addWidget(ui->label_ImgShow);
            column->addWidget(ui->widgetFocusAssistant);
            ui->label_ImgShow->show();
            ui->widgetFocusAssistant->show();
        } else {
            ui->widgetFocusAssistant->setParent(nullptr);
            ui->widgetFocusAssistant->hide();
            delete scrollArea_ImgShow->layout();
            ui->label_ImgShow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (scrollArea_ImgShow->widget() != ui->label_ImgShow)
                scrollArea_ImgShow->setWidget(ui->label_ImgShow);
        }
    }

    // Stretch points of the mode (capture's follow its exposure and gain).
    auto applyStretch = [&](uint16_t black, uint16_t white) {
        p->hSlider_bPos->setValue(black);
        p->hSlider_wPos->setValue(white);
        buildStretchLut(black, white);
    };
    if (workmode == WorkPreview)
        applyStretch(previewBPos, previewWPos);
    else if (workmode == WorkFocus)
        applyStretch(focusBPos, focusWPos);

    // Menu bar: image processing, zoom and the overscan switches belong to
    // capture frames; nothing is saved until a new frame is taken.
    m->menuImageProcess->setEnabled(capture);
    m->menuZoom->setEnabled(capture);
    m->actionIgnoreOverscanArea->setEnabled(capture);
    m->actionOverscanCalibration->setEnabled(capture);
    if (capture) {
        m->actionIgnoreOverscanArea->setChecked(ix.IgnoreOverScanArea != 0);
        m->actionOverscanCalibration->setChecked(ix.OverScanCalibrate != 0);
    }
    for (QAction* a : {m->actionOpenSavedFolder, m->actionSaveFIT, m->actionSaveBMP, m->actionSaveJPG, m->actionSavePNG,
                       m->actionSaveTIF})
        a->setEnabled(false);

    // Exposure. Setting a slider runs its handler: preview and focus send the
    // exposure, capture stores it in the unit chosen here.
    const singleframe::ModeExposure e = singleframe::modeExposure(workmode, ix.ExpTime.value);
    ix.ExpTime.value = e.exposureUs;
    if (workmode == WorkPreview) {
        p->hSlider_exposure_preview->setValue(e.slider);
    } else if (workmode == WorkFocus) {
        p->hSlider_exposure_focus->setValue(e.slider);
    } else {
        mgrMenu->setCaptureExpUnit(e.unit);
        p->hSlider_exposure_capture->setValue(e.slider);
    }

    // Gain and offset sliders of the mode's section. Entering preview also
    // sends both, whatever the camera had: a preview is the user's check that
    // the camera runs with what the panel shows.
    if (workmode == WorkPreview) {
        if (ix.Gain.available) {
            p->hSlider_gain_preview->setValue(int(ix.Gain.value));
            if (sdk::SetKAVRINParam(camHandle, CONTROL_GAIN, ix.Gain.value) == KAVRIN_SUCCESS)
                ix.Gain.lastApplied = ix.Gain.value;
            else
                TRACE_WARN("SetKAVRINParam() CONTROL_GAIN Failed! | gain = %f", ix.Gain.value);
        }
        if (ix.Offset.available) {
            p->hSlider_offset_preview->setValue(int(ix.Offset.value));
            if (sdk::SetKAVRINParam(camHandle, CONTROL_OFFSET, ix.Offset.value) == KAVRIN_SUCCESS)
                ix.Offset.lastApplied = ix.Offset.value;
            else
                TRACE_WARN("SetKAVRINParam() CONTROL_OFFSET Failed! | offset = %f", ix.Offset.value);
        }
    } else if (workmode == WorkFocus) {
        p->hSlider_gain_focus->setValue(int(ix.Gain.value));
        p->hSlider_offset_focus->setValue(int(ix.Offset.value));
    } else {
        p->hSlider_gain_capture->setValue(int(ix.Gain.value));
        p->hSlider_offset_capture->setValue(int(ix.Offset.value));
        applyStretch(captureBPos, captureWPos);
    }

    // Leaving a mode ends a running live-preview or live-focus loop.
    ix.loopOn = 0;

    // Binning, region and speed wanted by the next exposure of this mode.
    const bool binChecked[4] = {p->bin1x1->isChecked(), p->bin2x2->isChecked(), p->bin3x3->isChecked(),
                                p->bin4x4->isChecked()};
    const singleframe::ModeTargets t = singleframe::modeTargets(
        workmode, ix, singleframe::captureBinning(ix.canBin, binChecked), p->checkBox_highSpeed->isChecked());
    ix.binx = t.binX;
    ix.biny = t.binY;
    if (t.setsRoi)
        ix.roi = t.roi;
    ix.DownloadSpeed.value = t.downloadSpeed;

    // Zoom: preview and focus show the frame at its size; capture follows
    // the Zoom menu.
    if (capture && m->actionZoomFitWindow->isChecked()) {
        ix.zoomMode = ZoomFit;
    } else {
        ix.zoomMode = ZoomFixed;
        singleZoom = 1.0;
        if (capture) {
            const std::pair<QAction*, double> factors[] = {
                {m->actionZoom0_25X, 0.25}, {m->actionZoom0_5X, 0.5}, {m->actionZoom0_75X, 0.75},
                {m->actionZoom1_5X, 1.5},   {m->actionZoom2X, 2.0},
            };
            for (const auto& f : factors) {
                if (f.first->isChecked())
                    singleZoom = f.second;
            }
        }
    }

    for (QWidget* w :
         {static_cast<QWidget*>(p->label_startx_screenView), static_cast<QWidget*>(p->label_starty_screenView),
          static_cast<QWidget*>(p->label_sizex_screenView), static_cast<QWidget*>(p->label_sizey_screenView),
          static_cast<QWidget*>(p->lineEdit_startx_screenView), static_cast<QWidget*>(p->lineEdit_starty_screenView),
          static_cast<QWidget*>(p->lineEdit_sizex_screenView), static_cast<QWidget*>(p->lineEdit_sizey_screenView)})
        w->hide();

    // The picture. A good frame of this mode is drawn again in full; else the
    // view keeps the last frame in its own mode's rendering while histogram
    // and thumbnail show placeholders.
    const uint8_t* frame = ix.displayBuffer.get();
    const bool frameGood = ix.frameStatus == FrameReady && frame != nullptr;
    if (ix.frameMode == workmode && frameGood) {
        if (workmode == WorkPreview) {
            scrollArea_ImgShow->setWidgetResizable(false);
            displayPreviewImage(ix.showImageX, ix.showImageY, 200, 100, focusCentreX, focusCentreY, frame);
            TRACE_KAVRIN("workModeChanged preview");
            scrollArea_ImgShow->horizontalScrollBar()->setValue(previewScrollX);
            scrollArea_ImgShow->verticalScrollBar()->setValue(previewScrollY);
            drawHistogram(ix.imageX, ix.imageY, frame);
            placeholderShown = false;
            showPanelPixmap(p->img_screenView, QPixmap(QString::fromLatin1(kScreenViewBlack)));
        } else if (workmode == WorkFocus) {
            ui->label_ImgShow->setMaximumWidth(ix.imageX >= 1 && ix.imageX <= 799 ? int(ix.imageX) : 800);
            displayFocusImage(ix.showImageX, ix.showImageY, frame);
            drawHistogram(ix.imageX, ix.imageY, frame);
            placeholderShown = false;
        } else {
            renderCaptureImageData(ix.showImageX, ix.showImageY, frame);
            drawScreenViewBox(viewBoxWidth, viewBoxHeight, viewBoxCentreX, viewBoxCentreY);
            TRACE_KAVRIN("workModeChanged capture");
            scrollArea_ImgShow->horizontalScrollBar()->setValue(captureScrollX);
            scrollArea_ImgShow->verticalScrollBar()->setValue(captureScrollY);
            drawHistogram(ix.imageX, ix.imageY, frame);
            placeholderShown = false;
        }
        return;
    }

    if (workmode == WorkFocus)
        ui->label_ImgShow->setMaximumWidth(800);
    else
        scrollArea_ImgShow->setWidgetResizable(true);
    showLabelPixmap(QPixmap(QString::fromLatin1(kBlack)));
    showPanelPixmap(p->img_hist, QPixmap(QString::fromLatin1(kBlack)));
    if (workmode != WorkPreview)
        showPanelPixmap(p->img_screenView, QPixmap(QString::fromLatin1(kScreenViewBlack)));
    placeholderShown = true;

    // The frame of another single-frame mode, drawn once more with that
    // mode's renderer and stretch; the table of the new mode is put back
    // afterwards. Only a finished good frame is read: a download still
    // running (or a failed one) leaves the buffer to its thread.
    const bool otherMode = ix.frameMode == WorkPreview || ix.frameMode == WorkFocus || ix.frameMode == WorkCapture;
    if (otherMode && frameGood) {
        const auto kept = std::make_unique<uint8_t[]>(sizeof(ix.stretchLut));
        std::memcpy(kept.get(), ix.stretchLut, sizeof(ix.stretchLut));
        if (ix.frameMode == WorkPreview) {
            buildStretchLut(previewBPos, previewWPos);
            displayPreviewImage(ix.showImageX, ix.showImageY, 200, 100, focusCentreX, focusCentreY, frame);
        } else if (ix.frameMode == WorkFocus) {
            buildStretchLut(focusBPos, focusWPos);
            displayFocusImage(ix.showImageX, ix.showImageY, frame);
        } else {
            buildStretchLut(captureBPos, captureWPos);
            renderCaptureImageData(ix.showImageX, ix.showImageY, frame);
        }
        std::memcpy(ix.stretchLut, kept.get(), sizeof(ix.stretchLut));
    }
    if (workmode == WorkPreview)
        showPanelPixmap(p->img_screenView, QPixmap(QString::fromLatin1(kScreenViewBlack)));
}
