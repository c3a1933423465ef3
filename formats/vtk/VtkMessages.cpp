#include "formats/vtk/VtkMessages.h"

#include <vtkLogger.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>
#include <vtkSmartPointer.h>

#include <mutex>

namespace {

// VTK reports an error on the thread whose reader met it.
thread_local std::string kept;

// The message proper: VTK prefixes "ERROR: In <source file>, line N" and the
// object's address on lines before it.
std::string essence(const std::string &text)
{
    std::string message = text;
    const std::size_t object = message.find("): ");
    if (object != std::string::npos && message.compare(0, 6, "ERROR:") == 0)
        message = message.substr(object + 3);
    else if (message.compare(0, 6, "ERROR:") == 0 || message.compare(0, 8, "Warning:") == 0) {
        const std::size_t line = message.find('\n');
        if (line != std::string::npos)
            message = message.substr(line + 1);
    }
    const std::size_t start = message.find_first_not_of(" \t\r\n");
    message = start == std::string::npos ? std::string() : message.substr(start);
    const std::size_t end = message.find_first_of("\r\n");
    if (end != std::string::npos)
        message.resize(end);
    while (!message.empty() && (message.back() == '.' || message.back() == ' '))
        message.pop_back();
    if (message.size() > 300)
        message = message.substr(0, 300) + " ...";
    return message;
}

class KeepingOutputWindow : public vtkOutputWindow
{
public:
    static KeepingOutputWindow *New();
    vtkTypeMacro(KeepingOutputWindow, vtkOutputWindow);

    void DisplayText(const char *) override {}
    void DisplayErrorText(const char *text) override
    {
        if (kept.empty() && text)
            kept = essence(text);
    }
    void DisplayWarningText(const char *) override {}
    void DisplayGenericWarningText(const char *) override {}
    void DisplayDebugText(const char *) override {}
};

vtkStandardNewMacro(KeepingOutputWindow);

} // namespace

void VtkMessages::install()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        // VTK's log writes the same messages to standard error of its own accord.
        vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
        vtkSmartPointer<KeepingOutputWindow> window = vtkSmartPointer<KeepingOutputWindow>::New();
        vtkOutputWindow::SetInstance(window);
    });
}

std::string VtkMessages::firstError()
{
    return kept;
}

void VtkMessages::clear()
{
    kept.clear();
}
