#pragma once
// A window that plots the values of one panel against the element index.
// The envelope of the visible range is computed on a thread of its own and
// fills in as it goes; wheel, drag and Home move the index axis.

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "document/document.h"
#include "layout/laid_out_readings.h"
#include "plot/envelope_job.h"
#include "plot/index_view.h"
#include "plot/plot_series.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tessary {

class TPlotCanvas;
class TValueBox;

class TPlotWindow final : public QWidget {
    Q_OBJECT
public:
    // panel: a copy of the run's panel plan, which must have something to
    // plot (plotUnavailableReason empty); panelIndex 0-based, shown from 1.
    // segments: for a panel inside a record, its readings in all records.
    TPlotWindow(const TPanelPlan& panel, std::size_t panelIndex, QString typeName,
                std::shared_ptr<const TByteSource> source, QString fileName, TByteOrder order,
                QWidget* parent = nullptr, std::vector<TPlotSegment> segments = {});
    ~TPlotWindow() override;

    // "Plot — panel N: TYPE — FILE"
    [[nodiscard]] static QString titleFor(std::size_t panelIndex, const QString& typeName, const QString& fileName);

    [[nodiscard]] const TIndexView& view() const { return fView; }
    void setView(TIndexView view);
    void showAll();
    // The struct entry plotted (an index of the struct's entries), or 0.
    [[nodiscard]] std::size_t entry() const { return fEntry; }
    void setEntry(std::size_t entry);
    // The text under the plot for the element at column x of the data area.
    [[nodiscard]] QString readoutAt(int column) const;
    // Waits for the envelope being computed; for tests and exports.
    void waitForEnvelope();
    void cancelEnvelope();
    [[nodiscard]] bool envelopeFinished() const;

    [[nodiscard]] QImage renderImage() const;
    bool exportPng(const QString& path) const;
    bool exportSvg(const QString& path) const;
    void copyImage() const;
    // Export PNG and Export SVG: asks for a path, adds the suffix when the
    // name has none, writes.
    void exportPngAs();
    void exportSvgAs();

    // The save dialog; tests replace it. An empty result means cancelled.
    std::function<QString(const QString& caption, const QString& filter)> chooseSaveFile;

    [[nodiscard]] TPlotCanvas* canvas() const { return fCanvas; }
    [[nodiscard]] QComboBox* entrySelector() const { return fEntryCombo; }
    [[nodiscard]] QLabel* readout() const { return fReadout; }
    [[nodiscard]] QLabel* sampleNote() const { return fSampleNote; }
    // "Stopped: ..." after a cancel that left columns undrawn.
    [[nodiscard]] QLabel* stoppedNote() const { return fStoppedNote; }
    [[nodiscard]] QProgressBar* progressBar() const { return fProgress; }
    [[nodiscard]] QPushButton* cancelButton() const { return fCancel; }
    [[nodiscard]] QCheckBox* fixedRange() const { return fFixedRange; }
    [[nodiscard]] TValueBox* rangeMin() const { return fRangeMin; }
    [[nodiscard]] TValueBox* rangeMax() const { return fRangeMax; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void restartEnvelope();
    void pollEnvelope();
    void updateScene();
    void exportAs(const std::string_view& caption, const std::string_view& filter, const QString& suffix,
                  bool (TPlotWindow::*write)(const QString&) const);
    void CanvasPointerMoved(int column, int y);
    // The readout and the dotted value for the pointer's column, after the
    // pointer or the view moved.
    void updatePointer();

    TPanelPlan fPanel;
    std::size_t fPanelIndex;
    std::vector<TPlotSegment> fSegments;
    std::shared_ptr<const TByteSource> fSource;
    TByteOrder fOrder;
    bool fIsStruct = false;
    std::size_t fEntry = 0;
    TPlotSeries fSeries;
    TIndexView fView;
    TIndexView fDragStart;
    std::unique_ptr<TEnvelopeJob> fJob;
    TEnvelopeSnapshot fShown;  // what the canvas shows
    int fPointerColumn = -1;   // within the data area; -1: not over it

    TPlotCanvas* fCanvas = nullptr;
    QComboBox* fEntryCombo = nullptr;
    QCheckBox* fFixedRange = nullptr;
    TValueBox* fRangeMin = nullptr;
    TValueBox* fRangeMax = nullptr;
    QLabel* fReadout = nullptr;
    QLabel* fSampleNote = nullptr;
    QLabel* fStoppedNote = nullptr;
    QProgressBar* fProgress = nullptr;
    QPushButton* fCancel = nullptr;
    QTimer* fPoll = nullptr;
    QTimer* fRestart = nullptr;
};

// Opens a plot of reading panelIndex (0-based) of the last run, laid out as
// readings; filePath names the file in the title. When the panel has
// nothing to plot, calls showMessage with the reason and returns nullptr.
// The window deletes itself when closed.
TPlotWindow* openPlotWindow(const TDocument& document, const TLaidOutReadings& readings, std::size_t panelIndex,
                            const QString& filePath, QWidget* parent,
                            const std::function<void(const QString&)>& showMessage = {});

// Why openPlotWindow would show nothing, or an empty text.
[[nodiscard]] QString plotUnavailableText(const TDocument& document, const TLaidOutReadings& readings,
                                          std::size_t panelIndex);

// The same of the document's last plan, whole.
inline TPlotWindow* openPlotWindow(const TDocument& document, std::size_t panelIndex, const QString& filePath,
                                   QWidget* parent, const std::function<void(const QString&)>& showMessage = {})
{
    return openPlotWindow(document, TListedReadings(std::span<const TSection>{}, document.plan().panels), panelIndex,
                          filePath, parent, showMessage);
}
[[nodiscard]] inline QString plotUnavailableText(const TDocument& document, std::size_t panelIndex)
{
    return plotUnavailableText(document, TListedReadings(std::span<const TSection>{}, document.plan().panels),
                               panelIndex);
}

}  // namespace tessary
