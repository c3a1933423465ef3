#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QLabel;

// "Centre longitude" and the longitude (degrees east, -360 ... 360) put in
// the middle of a globe. Enabled only while a globe is shown. A longitude the
// view reports (after a pan) is shown in the turn the box shows now:
// -180 ... 180 when it holds a negative value, 0 ... 360 otherwise.
class CentreLongitudeControl : public QWidget
{
    Q_OBJECT

public:
    explicit CentreLongitudeControl(QWidget *parent = nullptr);

    QDoubleSpinBox *box() const { return spin; }

public slots:
    // Shows longitude without announcing it as chosen.
    void showLongitude(double longitude);

signals:
    void longitudeChosen(double longitude);

private:
    QLabel *label;
    QDoubleSpinBox *spin;
};
