#include "DialogAnswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QWidget>

DialogAnswer::DialogAnswer(std::function<bool(QWidget *)> matches, std::function<void(QWidget *)> answer)
    : matches(std::move(matches)), answer(std::move(answer))
{
    connect(&timer, &QTimer::timeout, this, &DialogAnswer::poll);
    timer.start(10);
}

void DialogAnswer::poll()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && matches(widget)) {
            timer.stop();
            done = true;
            answer(widget);
            return;
        }
    }
}

FileDialogAnswer::FileDialogAnswer(const QString &path)
    : answer([](QWidget *w) { return qobject_cast<QFileDialog *>(w) != nullptr; },
             [this, path](QWidget *w) {
                 auto *dialog = static_cast<QFileDialog *>(w);
                 record.shown = true;
                 record.caption = dialog->windowTitle();
                 record.directory = dialog->directory().canonicalPath();
                 record.nameFilters = dialog->nameFilters();
                 record.nativeDialog = !dialog->testOption(QFileDialog::DontUseNativeDialog);
                 if (path.isEmpty()) {
                     dialog->reject();
                 } else {
                     // selectFile() leaves the name field alone while it has the focus,
                     // so type the whole path into the field as a user would.
                     dialog->selectFile(path);
                     if (auto *nameField = dialog->findChild<QLineEdit *>("fileNameEdit"))
                         nameField->setText(path);
                     static_cast<QDialog *>(dialog)->accept();   // QFileDialog::accept is protected
                     // A dialog that refuses the answer must not hang the test.
                     if (dialog->isVisible())
                         dialog->reject();
                 }
             })
{
}
