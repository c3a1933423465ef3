/*
 * Lets the user pick a longitude and tells listeners about the user's choice only. A value changed
 * in the spin box goes out as longitudeChosen, while one pushed in through showLongitude stays
 * silent.
 */
#include "app/CentreLongitudeControl.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "dataset/LongitudeCircle.h"

CentreLongitudeControl::CentreLongitudeControl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("centreLongitudeControl"));
    label = new QLabel(tr("Centre longitude"), this);
    spin = new QDoubleSpinBox(this);
    spin->setObjectName(QStringLiteral("centreLongitudeBox"));
    spin->setRange(-360.0, 360.0);
    spin->setDecimals(1);
    spin->setSingleStep(15.0);
    spin->setSuffix(QStringLiteral("\u00b0"));
    // Typed digits count once editing ends, so entering 120 does not first announce 1 and 12.
    spin->setKeyboardTracking(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(spin);
    layout->addStretch(1);
    connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &CentreLongitudeControl::longitudeChosen);
}

void CentreLongitudeControl::showLongitude(double longitude)
{
    // Without the blocker setValue would send longitudeChosen back.
    const QSignalBlocker quiet(spin);
    spin->setValue(LongitudeCircle::from(longitude, spin->value() < 0.0 ? -180.0 : 0.0));
}
