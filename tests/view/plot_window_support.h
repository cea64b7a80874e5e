/*
 * Turns typed values into bytes, puts them in a temporary file, loads and plans that as a
 * document, and opens a plot window on one of its panels. A test builds a TPlotDocument and hands
 * it to open(). It gets back either a window whose envelope is finished or the message that says
 * why there is none.
 */
#pragma once
// A plot window over a temporary file, for the plot window's tests.

#include <QApplication>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "support/interp_support.h"
#include "support/temp_file.h"
#include "view/plot_window.h"

namespace tessary::test {

template <typename T>
void append(std::string& bytes, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// A document over a temporary file, after one run of the given format.
struct TPlotDocument {
    TPlotDocument(const std::string& bytes, std::vector<TPanelFormat> panels, TUserStructs structs = {},
                  TByteOrder order = TByteOrder::Little)
        : file(bytes)
    {
        EXPECT_EQ(document.load(file.path()), TOpenError::None);
        document.setPanels(std::move(panels));
        document.userStructs() = std::move(structs);
        document.format().byteOrder = order;
        // Comes last, so that the plan is made with the panels, structs and byte order set above.
        document.replan();
    }
    TTempFile file;
    TDocument document;
};

struct TOpened {
    std::unique_ptr<TPlotWindow> window;
    QString message;
};

inline TOpened open(const TPlotDocument& doc, std::size_t panel)
{
    TOpened result;
    TPlotWindow* window = openPlotWindow(doc.document, panel, QString::fromStdString(doc.file.path()), nullptr,
                                         [&](const QString& text) { result.message = text; });
    result.window.reset(window);
    if (window) {
        // The unique_ptr owns the window: if closing deleted it as well, the pointer would dangle.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(900, 500);
        QApplication::processEvents();
        window->waitForEnvelope();
    }
    return result;
}

inline std::string doubles(int count, double (*f)(int))
{
    std::string bytes;
    for (int i = 0; i < count; ++i) append(bytes, f(i));
    return bytes;
}

}  // namespace tessary::test
