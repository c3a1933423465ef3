/*
 * Fills two lists with the same candidates in the same order and lets their selected rows decide
 * whether OK is enabled. Each change of a selection runs updateOk, and the constructor runs it
 * once for the starting state. After acceptance the choice is read through velocityU and
 * velocityV.
 */
#include "app/VelocityPairDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VelocityPairDialog::VelocityPairDialog(const QString &fileName, const QStringList &candidates, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("velocityPairDialog"));
    setWindowTitle(tr("Velocity"));
    QLabel *explanation = new QLabel(tr("No velocity pair was found in %1.\nWhich variables hold the velocity?")
                                         .arg(fileName), this);
    uSelector = new QComboBox(this);
    uSelector->setObjectName(QStringLiteral("velocityUSelector"));
    uSelector->addItems(candidates);
    vSelector = new QComboBox(this);
    vSelector->setObjectName(QStringLiteral("velocityVSelector"));
    vSelector->addItems(candidates);
    // The file order often puts the two components side by side.
    vSelector->setCurrentIndex(candidates.size() > 1 ? 1 : 0);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    QFormLayout *form = new QFormLayout;
    form->addRow(tr("u (eastward, x):"), uSelector);
    form->addRow(tr("v (northward, y):"), vSelector);
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(uSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VelocityPairDialog::updateOk);
    connect(vSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VelocityPairDialog::updateOk);
    // The lists were filled and preset before the connections were made, so no signal has set OK
    // yet. Two candidates start at rows 0 and 1 and enable it; with one, both lists are at row 0,
    // with none, both are at -1, and it stays disabled.
    updateOk();
}

QString VelocityPairDialog::velocityU() const
{
    return uSelector->currentText();
}

QString VelocityPairDialog::velocityV() const
{
    return vSelector->currentText();
}

void VelocityPairDialog::updateOk()
{
    // Rows can stand in for names because both lists hold the candidates in one order.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(uSelector->currentIndex() != vSelector->currentIndex());
}
