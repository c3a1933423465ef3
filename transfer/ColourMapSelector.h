#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;

// The row above the transfer-function editor that sets its control points
// from a preset: "Colour map" and the list of presets, "Reverse" and
// "opaque". Choosing a preset, or ticking either box while one is chosen,
// announces colourMapChosen; the editor's points are an ordinary transfer
// function afterwards. Until a preset is chosen the list shows none.
// "opaque" starts ticked: a map shows all its colours, its low end too,
// unless the user unticks it to keep the editor's opacity profile.
class ColourMapSelector : public QWidget
{
    Q_OBJECT

public:
    explicit ColourMapSelector(QWidget *parent = nullptr);

    QComboBox *presetList() const { return presets; }
    QCheckBox *reverseBox() const { return reverse; }
    QCheckBox *opaqueBox() const { return opaque; }

    // Shows the choice and announces it, as the controls would; false for
    // a name that is no preset.
    bool choose(const QString &name, bool reversed, bool opaqueColours);

signals:
    void colourMapChosen(const QString &name, bool reversed, bool opaque);

private:
    void announce();

    QComboBox *presets;
    QCheckBox *reverse;
    QCheckBox *opaque;
};
