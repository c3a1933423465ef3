#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;

// Asks which variables of a NetCDF file hold the velocity when the file names
// no pair the reader recognises: one list for u (eastward, x) and one for v
// (northward, y), both of the variables that could hold a component. OK is
// offered only for two different variables.
class VelocityPairDialog : public QDialog
{
    Q_OBJECT

public:
    VelocityPairDialog(const QString &fileName, const QStringList &candidates, QWidget *parent = nullptr);

    QString velocityU() const;
    QString velocityV() const;

    QComboBox *uSelector = nullptr;
    QComboBox *vSelector = nullptr;
    QDialogButtonBox *buttons = nullptr;

private:
    void updateOk();
};
