#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// What the operations ask of the windows. The windows implement these over their widgets; the headless
// command and the tests use the plain implementations below or their own.

// The main window (Form1).
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    // Turn the notebook: 0 "Шаг 1", 1 "Шаг 2", 2 "Шаг 3".
    virtual void turnToPage(int page) = 0;
    // "Открыть" (Button2).
    virtual void setOpenEnabled(bool enabled) = 0;
    // Untick CheckBox1, CheckBox2, CheckBox3 in this order. A box ticked at that moment runs its command,
    // nested, before this returns.
    virtual void clearCommandBoxes() = 0;
    // Disable CheckBox1..CheckBox3 for the rest of the run.
    virtual void disableCommandBoxes() = 0;
    // Hide the list view Memo1 for the rest of the run.
    virtual void hideListView() = 0;
    // Show the main window and bring it forward; its activation turns it to "Шаг 1".
    virtual void showWindow() = 0;
    // Disable "Открыть", "Сохранить" and "Параметры" (after the parameterised map).
    virtual void disableListButtons() = 0;
    // After a successful save: Edit4 takes the folder, Label8 its caption, both shown.
    virtual void showSaveNotice(const std::string& folder) = 0;
    // After a catalogue's save: the same, Label8's caption naming the file saved, `fileName`.
    virtual void showCatalogueSaveNotice(const std::string& folder, const std::string& fileName) = 0;
};

// A progress bar: range and position; it shows the percentage.
class GaugePort {
public:
    virtual ~GaugePort() = default;
    virtual void setRange(long long minValue, long long maxValue) = 0;
    virtual void setProgress(long long position) = 0;
};

// The full-tree window (Form2). Repainting is throttled by the window: the operations may ask often.
class TreeWindowPort {
public:
    virtual ~TreeWindowPort() = default;
    virtual GaugePort& gauge1() = 0;
    virtual GaugePort& gauge2() = 0;
    virtual void enableStructureButtons() = 0;  // Button1, Button3
    virtual void hideWindow() = 0;
    virtual void repaint() = 0;
};

// The parameters window (Form3).
class ParamsWindowPort {
public:
    virtual ~ParamsWindowPort() = default;
    // Show it or bring it forward; becoming active runs the title reset.
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    // The link grid StringGrid1: rows including the header row 0; two columns.
    virtual int gridRowCount() const = 0;
    virtual void setGridRowCount(int rows) = 0;
    virtual std::string cell(int column, int row) const = 0;
    virtual void setCell(int column, int row, const std::string& text) = 0;
    // Edit1, the page title. Setting a different text shows the title hint.
    virtual std::string title() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    // Edit2, the window's page file name.
    virtual std::string fileName() const = 0;
    // ComboBox3's text, the font-size choice.
    virtual std::string fontSizeText() const = 0;
    // The colour previews: the window's background (Label1 keeps the face colour), and the font colours
    // of "Цвет шрифта:", "Цвет ссылки:", "Цвет посещенной ссылки:". Colour values have red in the low byte.
    virtual void showBackgroundColour(std::uint32_t colour) = 0;
    virtual void showTextColour(std::uint32_t colour) = 0;
    virtual void showLinkColour(std::uint32_t colour) = 0;
    virtual void showVisitedLinkColour(std::uint32_t colour) = 0;
};

// ColorDialog1: one dialog for the four "Выбрать" buttons. run() opens it on its current colour, waits, and
// returns its current colour whether the user confirmed or cancelled: the colour last confirmed in this
// dialog, black (0) before any.
class ColourDialogPort {
public:
    virtual ~ColourDialogPort() = default;
    virtual std::uint32_t run() = 0;
};

// Plain implementations that remember what was asked: the headless command uses them, tests read them.
class RecordingMainWindow : public MainWindowPort {
public:
    void turnToPage(int page) override { this->page = page; }
    void setOpenEnabled(bool enabled) override { openEnabled = enabled; }
    void clearCommandBoxes() override { ++clearCount; }
    void disableCommandBoxes() override { commandBoxesEnabled = false; }
    void hideListView() override { listViewVisible = false; }
    void showWindow() override {
        ++showCount;
        page = 0;
    }
    void disableListButtons() override { openEnabled = saveEnabled = paramsEnabled = false; }
    void showSaveNotice(const std::string& folder) override {
        saveNoticeVisible = true;
        savedFolder = folder;
        savedFile.clear();
    }
    void showCatalogueSaveNotice(const std::string& folder, const std::string& fileName) override {
        saveNoticeVisible = true;
        savedFolder = folder;
        savedFile = fileName;
    }

    int page = 0;
    bool openEnabled = false;
    bool saveEnabled = true;
    bool paramsEnabled = true;
    bool commandBoxesEnabled = true;
    bool listViewVisible = true;
    bool saveNoticeVisible = false;
    std::string savedFolder;
    std::string savedFile;  // the file a catalogue's notice names; empty after the map's
    int clearCount = 0;
    int showCount = 0;
};

class RecordingGauge : public GaugePort {
public:
    void setRange(long long minValue, long long maxValue) override {
        min = minValue;
        max = maxValue;
    }
    void setProgress(long long position) override {
        progress = position;
        ++updates;
    }
    long long min = 0, max = 100, progress = 0;
    long long updates = 0;
};

class RecordingTreeWindow : public TreeWindowPort {
public:
    GaugePort& gauge1() override { return g1; }
    GaugePort& gauge2() override { return g2; }
    void enableStructureButtons() override { structureButtonsEnabled = true; }
    void hideWindow() override { visible = false; }
    void repaint() override {}
    RecordingGauge g1, g2;
    bool structureButtonsEnabled = false;
    bool visible = true;
};

}  // namespace orv
