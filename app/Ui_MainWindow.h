/*
 * Creates the main window's fixed widgets, actions and menus, gives them start values and texts,
 * and leaves nearly all behaviour to the code that uses the pointers. setupUi makes the actions
 * and the centre widget first, since the private helpers hang their panels on that widget, then
 * the menus that list the actions. It ends with the texts and the connections, which need every
 * object to exist. Object names count as much as the pointers, because slots are connected by
 * them. Most places are fixed pixel rectangles, so moving one panel means checking its neighbours.
 */
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// The static widget tree of the main window, in the form the form compiler
// produces: public non-owning pointers (the window owns every object through
// Qt's parent-child tree), setupUi() to build and retranslateUi() to (re)apply
// the texts. Members are declared in their order of creation.
//
// The centre widget has no layout: the frame at (360, 10) reserves the place
// of the OpenGL view, which the main window puts there afterwards; the dock
// widget's vertical layout transferFuncBox receives the transfer-function
// preview and editor.
class Ui_MainWindow
{
public:
    // None of these pointers is initialised here; they may be used only after setupUi has run.
    QAction *action_Beenden;
    QAction *action_About;
    QAction *action_Oeffnen;
    QAction *action_Transferfunktion_oeffnen;
    QAction *action_Transferfunktion_speichern;
    QAction *action_Screenshot;
    // Parent of the view's frame, the dock widget and the three control groups, whose rectangles
    // are all relative to it.
    QWidget *centralwidget;
    QFrame *frame;
    QDockWidget *dockWidget;
    QWidget *dockWidgetContents;
    QScrollArea *scrollArea;
    QWidget *scrollAreaWidgetContents;
    QWidget *verticalLayoutWidget;
    QVBoxLayout *transferFuncBox;
    // The "Glyphs" group. Its labels below read "Glyph spacing", "Glyph Size" and "Opacity", in
    // that order.
    QGroupBox *groupBox;
    QSlider *glyphSpacingSlider;
    QLabel *label;
    QSlider *glyphSizeSlider;
    QLabel *label_2;
    QSpinBox *glyphOpacity;
    QLabel *label_4;
    QCheckBox *GlyphActive;
    QCheckBox *GlyphColorCoding;
    QCheckBox *GlyphScaling;
    // The "Data Channel" group.
    QGroupBox *groupBox_2;
    // Created without items. StartupRun finds a channel here by the exact item text, so the texts
    // serve as keys and not only for display.
    QComboBox *ChannelSelector;
    QCheckBox *ChannelActive;
    // The "Streamline Rendering" group, the only one of the three groups whose contents are placed
    // by a layout.
    QGroupBox *groupBox_21;
    QGridLayout *gridLayout;
    QLabel *label_3;
    QLabel *label_7;
    QSlider *DTestSlider;
    QLabel *label_8;
    QSlider *stepsizeSlider;
    QRadioButton *eulerRadioButton;
    QLabel *label_5;
    QDoubleSpinBox *eulerStepSize;
    QRadioButton *RK2radioButton;
    QLabel *label_6;
    QDoubleSpinBox *RK2StepSize;
    QRadioButton *euler_RK2Button;
    QPushButton *clearSLButton;
    QPushButton *calcStreamLinesBtn;
    QLineEdit *DSepTB;
    QLineEdit *DTestTB;
    QLineEdit *StepSizeTB;
    QSlider *DSepSlider;
    QMenuBar *menubar;
    QMenu *menuDatei;
    QMenu *menu;
    QStatusBar *statusbar;

    // Meant to run once on an existing window, as each call creates a whole new set of objects and
    // overwrites the pointers.
    void setupUi(QMainWindow *MainWindow)
    {
        // A name the caller has already given the window is kept.
        if (MainWindow->objectName().isEmpty())
            MainWindow->setObjectName(QString::fromUtf8("MainWindow"));
        // Leaves room for the fixed rectangles: the frame reaches x = 360 + 640 = 1000, and the
        // dock widget reaches y = 660 + 181 = 841.
        MainWindow->resize(1022, 879);

        // The actions belong to the window and not to a menu. Their texts and the shortcut come
        // later, in retranslateUi.
        action_Beenden = new QAction(MainWindow);
        action_Beenden->setObjectName(QString::fromUtf8("action_Beenden"));
        action_About = new QAction(MainWindow);
        action_About->setObjectName(QString::fromUtf8("action_About"));
        action_Oeffnen = new QAction(MainWindow);
        action_Oeffnen->setObjectName(QString::fromUtf8("action_Oeffnen"));
        action_Transferfunktion_oeffnen = new QAction(MainWindow);
        action_Transferfunktion_oeffnen->setObjectName(QString::fromUtf8("action_Transferfunktion_oeffnen"));
        action_Transferfunktion_speichern = new QAction(MainWindow);
        action_Transferfunktion_speichern->setObjectName(QString::fromUtf8("action_Transferfunktion_speichern"));
        action_Screenshot = new QAction(MainWindow);
        action_Screenshot->setObjectName(QString::fromUtf8("action_Screenshot"));

        centralwidget = new QWidget(MainWindow);
        centralwidget->setObjectName(QString::fromUtf8("centralwidget"));
        frame = new QFrame(centralwidget);
        frame->setObjectName(QString::fromUtf8("frame"));
        // Stands clear of its neighbours by a few pixels: the widest group ends at x = 20 + 331 =
        // 351, and the dock widget begins at y = 660, below the frame's end at 650.
        frame->setGeometry(QRect(360, 10, 640, 640));
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Plain);

        // These four need centralwidget as parent, so they cannot move above its creation. Qt's
        // default tab order follows the order of creation, so swapping the calls also changes how
        // the Tab key travels through the panels.
        setupTransferFunctionDock();
        setupGlyphGroup();
        setupDataChannelGroup();
        setupStreamlineGroup();

        MainWindow->setCentralWidget(centralwidget);
        menubar = new QMenuBar(MainWindow);
        menubar->setObjectName(QString::fromUtf8("menubar"));
        menubar->setGeometry(QRect(0, 0, 1022, 19));
        menuDatei = new QMenu(menubar);
        menuDatei->setObjectName(QString::fromUtf8("menuDatei"));
        menu = new QMenu(menubar);
        menu->setObjectName(QString::fromUtf8("menu"));
        MainWindow->setMenuBar(menubar);
        statusbar = new QStatusBar(MainWindow);
        statusbar->setObjectName(QString::fromUtf8("statusbar"));
        MainWindow->setStatusBar(statusbar);

        // Being a child of the menu bar does not put a menu into it; adding the menu's own action
        // does, and the order here is the order on screen.
        menubar->addAction(menuDatei->menuAction());
        menubar->addAction(menu->menuAction());
        menuDatei->addAction(action_Oeffnen);
        menuDatei->addSeparator();
        menuDatei->addAction(action_Transferfunktion_oeffnen);
        menuDatei->addAction(action_Transferfunktion_speichern);
        menuDatei->addSeparator();
        menuDatei->addAction(action_Screenshot);
        menuDatei->addSeparator();
        menuDatei->addAction(action_Beenden);
        menu->addAction(action_About);

        // Sets texts through nearly every pointer, so all widgets, actions and menus must have
        // been created by now.
        retranslateUi(MainWindow);
        // The string form of connect is checked only at run time: a misspelt signal or slot would
        // still compile and merely print a warning.
        QObject::connect(action_Beenden, SIGNAL(triggered()), MainWindow, SLOT(close()));

        // Connects the window's slots named on_object_signal to the children with those object
        // names, so changing an object name above silently cuts off such a slot. Coming last, it
        // finds every child, and the start values and texts set before do not reach these slots.
        QMetaObject::connectSlotsByName(MainWindow);
    }

    // Touches only texts, titles and the shortcut, and creates nothing, so it can run again after
    // a change of language.
    void retranslateUi(QMainWindow *MainWindow)
    {
        // The first argument is the context under which a translation is looked up. With no
        // translation installed the source text itself is shown.
        MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "Ondrevo", nullptr));
        // The ampersand marks the key that picks the entry. Within this menu each letter is used
        // once: speichern has the s, so Screenshot takes its c.
        action_Beenden->setText(QCoreApplication::translate("MainWindow", "&Beenden", nullptr));
        // Octal escapes give the UTF-8 bytes of the umlauts and keep the source plain ASCII. An
        // octal escape ends after three digits, whereas a hexadecimal one would also swallow the
        // letters b and e that follow here.
        action_About->setText(QCoreApplication::translate("MainWindow", "\303\234ber Ondrevo...", nullptr));
        action_Oeffnen->setText(QCoreApplication::translate("MainWindow", "&\303\226ffnen...", nullptr));
        action_Transferfunktion_oeffnen->setText(QCoreApplication::translate("MainWindow", "&Transferfunktion \303\266ffnen...", nullptr));
        action_Transferfunktion_speichern->setText(QCoreApplication::translate("MainWindow", "Transferfunktion &speichern...", nullptr));
        action_Screenshot->setText(QCoreApplication::translate("MainWindow", "S&creenshot", nullptr));
        // The start-up banner announces this key combination.
        action_Screenshot->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+G", nullptr)));
        groupBox->setTitle(QCoreApplication::translate("MainWindow", "Glyphs", nullptr));
        label->setText(QCoreApplication::translate("MainWindow", "Glyph spacing", nullptr));
        label_2->setText(QCoreApplication::translate("MainWindow", "Glyph Size", nullptr));
        label_4->setText(QCoreApplication::translate("MainWindow", "Opacity", nullptr));
        GlyphActive->setText(QCoreApplication::translate("MainWindow", "active", nullptr));
        GlyphColorCoding->setText(QCoreApplication::translate("MainWindow", "Color Coding", nullptr));
        GlyphScaling->setText(QCoreApplication::translate("MainWindow", "Arrow Scaling", nullptr));
        groupBox_2->setTitle(QCoreApplication::translate("MainWindow", "Data Channel", nullptr));
        ChannelActive->setText(QCoreApplication::translate("MainWindow", "active", nullptr));
        groupBox_21->setTitle(QCoreApplication::translate("MainWindow", "Streamline Rendering", nullptr));
        label_3->setText(QCoreApplication::translate("MainWindow", "DSep", nullptr));
        label_7->setText(QCoreApplication::translate("MainWindow", "DTest", nullptr));
        label_8->setText(QCoreApplication::translate("MainWindow", "Step Size", nullptr));
        eulerRadioButton->setText(QCoreApplication::translate("MainWindow", "Euler Interpolation", nullptr));
        label_5->setText(QCoreApplication::translate("MainWindow", "Stepsize:", nullptr));
        RK2radioButton->setText(QCoreApplication::translate("MainWindow", "Runge-Kutte Interpolation", nullptr));
        label_6->setText(QCoreApplication::translate("MainWindow", "Stepsize:", nullptr));
        euler_RK2Button->setText(QCoreApplication::translate("MainWindow", "Euler and Runge-Kutta", nullptr));
        clearSLButton->setText(QCoreApplication::translate("MainWindow", "Clear", nullptr));
        calcStreamLinesBtn->setText(QCoreApplication::translate("MainWindow", "Calculate Streamlines", nullptr));
        // The three read-outs start with texts that match the sliders' start positions: 5 for DSep
        // at 5, 0.5 for DTest at 500 and 3 for the step size at 30. A new start position in
        // setupStreamlineGroup needs a new text here.
        DSepTB->setText(QCoreApplication::translate("MainWindow", "5", nullptr));
        DTestTB->setText(QCoreApplication::translate("MainWindow", "0.5", nullptr));
        StepSizeTB->setText(QCoreApplication::translate("MainWindow", "3", nullptr));
        menuDatei->setTitle(QCoreApplication::translate("MainWindow", "&Datei", nullptr));
        menu->setTitle(QCoreApplication::translate("MainWindow", "&Hilfe", nullptr));
    }

private:
    // Nests the dock widget, its contents, a scroll area, the scrolled widget and a holder for the
    // layout, from the outside in. The dock widget is placed by its rectangle on the centre widget
    // and is not added to one of the window's dock areas here.
    void setupTransferFunctionDock()
    {
        dockWidget = new QDockWidget(centralwidget);
        dockWidget->setObjectName(QString::fromUtf8("dockWidget"));
        dockWidget->setGeometry(QRect(20, 660, 551, 181));
        // Created without a parent; setWidget at the end hands it to the dock widget, which then
        // owns it. The scrolled widget below goes to the scroll area in the same way.
        dockWidgetContents = new QWidget();
        dockWidgetContents->setObjectName(QString::fromUtf8("dockWidgetContents"));
        scrollArea = new QScrollArea(dockWidgetContents);
        scrollArea->setObjectName(QString::fromUtf8("scrollArea"));
        scrollArea->setGeometry(QRect(10, 0, 531, 161));
        // Lets the scroll area resize its widget to the space there is, so the 527 x 157 given
        // below is only a start size.
        scrollArea->setWidgetResizable(true);
        scrollAreaWidgetContents = new QWidget();
        scrollAreaWidgetContents->setObjectName(QString::fromUtf8("scrollAreaWidgetContents"));
        scrollAreaWidgetContents->setGeometry(QRect(0, 0, 527, 157));
        QSizePolicy sizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sizePolicy.setHorizontalStretch(0);
        sizePolicy.setVerticalStretch(0);
        // A new QSizePolicy has this flag cleared, so the widget's own setting is carried over
        // before the policy is replaced.
        sizePolicy.setHeightForWidth(scrollAreaWidgetContents->sizePolicy().hasHeightForWidth());
        scrollAreaWidgetContents->setSizePolicy(sizePolicy);
        verticalLayoutWidget = new QWidget(scrollAreaWidgetContents);
        verticalLayoutWidget->setObjectName(QString::fromUtf8("verticalLayoutWidget"));
        // This holder is itself in no layout, so its 512 x 130 pixels are what the widgets added
        // to transferFuncBox have to share.
        verticalLayoutWidget->setGeometry(QRect(10, 10, 512, 130));
        transferFuncBox = new QVBoxLayout(verticalLayoutWidget);
        transferFuncBox->setObjectName(QString::fromUtf8("transferFuncBox"));
        // Without this the style's default margins would take part of the holder's width and
        // height.
        transferFuncBox->setContentsMargins(0, 0, 0, 0);
        scrollArea->setWidget(scrollAreaWidgetContents);
        dockWidget->setWidget(dockWidgetContents);
    }

    // Everything in this group sits at fixed places relative to the group's corner, not to the
    // window.
    void setupGlyphGroup()
    {
        groupBox = new QGroupBox(centralwidget);
        groupBox->setObjectName(QString::fromUtf8("groupBox"));
        groupBox->setGeometry(QRect(20, 80, 331, 141));
        glyphSpacingSlider = new QSlider(groupBox);
        glyphSpacingSlider->setObjectName(QString::fromUtf8("glyphSpacingSlider"));
        glyphSpacingSlider->setGeometry(QRect(30, 40, 171, 16));
        // The limits must come before the value, which is clamped to them: a new QSlider runs from
        // 0 to 99, so setting 100 first would leave 99. The minimum of 1 also keeps the spacing
        // from reaching 0.
        glyphSpacingSlider->setMinimum(1);
        glyphSpacingSlider->setMaximum(350);
        glyphSpacingSlider->setSingleStep(1);
        glyphSpacingSlider->setValue(100);
        glyphSpacingSlider->setOrientation(Qt::Horizontal);
        label = new QLabel(groupBox);
        label->setObjectName(QString::fromUtf8("label"));
        label->setGeometry(QRect(30, 20, 120, 16));
        glyphSizeSlider = new QSlider(groupBox);
        glyphSizeSlider->setObjectName(QString::fromUtf8("glyphSizeSlider"));
        glyphSizeSlider->setGeometry(QRect(30, 80, 171, 16));
        glyphSizeSlider->setMinimum(10);
        glyphSizeSlider->setMaximum(63);
        glyphSizeSlider->setValue(30);
        glyphSizeSlider->setOrientation(Qt::Horizontal);
        label_2 = new QLabel(groupBox);
        label_2->setObjectName(QString::fromUtf8("label_2"));
        label_2->setGeometry(QRect(30, 60, 120, 16));
        glyphOpacity = new QSpinBox(groupBox);
        glyphOpacity->setObjectName(QString::fromUtf8("glyphOpacity"));
        glyphOpacity->setGeometry(QRect(220, 40, 46, 22));
        // A new QSpinBox ends at 99, so without this line the start value of 100 would become 99.
        glyphOpacity->setMaximum(100);
        glyphOpacity->setValue(100);
        label_4 = new QLabel(groupBox);
        label_4->setObjectName(QString::fromUtf8("label_4"));
        label_4->setGeometry(QRect(220, 20, 90, 14));
        GlyphActive = new QCheckBox(groupBox);
        GlyphActive->setObjectName(QString::fromUtf8("GlyphActive"));
        GlyphActive->setGeometry(QRect(30, 110, 71, 19));
        // This default stays when the command line says nothing about glyphs: StartupRun sets the
        // box only if its glyphs option is 0 or more.
        GlyphActive->setChecked(true);
        GlyphColorCoding = new QCheckBox(groupBox);
        GlyphColorCoding->setObjectName(QString::fromUtf8("GlyphColorCoding"));
        GlyphColorCoding->setGeometry(QRect(210, 110, 115, 19));
        GlyphColorCoding->setChecked(false);
        GlyphScaling = new QCheckBox(groupBox);
        GlyphScaling->setObjectName(QString::fromUtf8("GlyphScaling"));
        // Stands between the other two boxes, at x = 90 against 30 and 210, although it is created
        // after them.
        GlyphScaling->setGeometry(QRect(90, 110, 115, 19));
        GlyphScaling->setChecked(false);
    }

    void setupDataChannelGroup()
    {
        groupBox_2 = new QGroupBox(centralwidget);
        groupBox_2->setObjectName(QString::fromUtf8("groupBox_2"));
        // The groups are stacked down the left side: this one ends at y = 10 + 61 = 71, the glyph
        // group runs from 80 to 221 and the streamline group from 240 to 628. Making one taller
        // means moving those below it.
        groupBox_2->setGeometry(QRect(20, 10, 281, 61));
        ChannelSelector = new QComboBox(groupBox_2);
        ChannelSelector->setObjectName(QString::fromUtf8("ChannelSelector"));
        ChannelSelector->setGeometry(QRect(120, 20, 131, 22));
        ChannelActive = new QCheckBox(groupBox_2);
        ChannelActive->setObjectName(QString::fromUtf8("ChannelActive"));
        ChannelActive->setGeometry(QRect(30, 20, 71, 19));
        ChannelActive->setChecked(true);
    }

    // The read-out line edits and DSepSlider join the grid last, after the
    // push buttons, so the layout's item order is the order of creation.
    void setupStreamlineGroup()
    {
        groupBox_21 = new QGroupBox(centralwidget);
        groupBox_21->setObjectName(QString::fromUtf8("groupBox_21"));
        groupBox_21->setGeometry(QRect(20, 240, 243, 388));
        // Two columns: sliders on the left and their read-outs on the right, while labels, step
        // boxes and buttons span both. The last four numbers of addWidget are row, column, rows
        // spanned and columns spanned.
        gridLayout = new QGridLayout(groupBox_21);
        gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
        label_3 = new QLabel(groupBox_21);
        label_3->setObjectName(QString::fromUtf8("label_3"));
        gridLayout->addWidget(label_3, 0, 0, 1, 2);
        label_7 = new QLabel(groupBox_21);
        label_7->setObjectName(QString::fromUtf8("label_7"));
        // Row 1 is left free for the DSep slider and its read-out, which are added at the end.
        gridLayout->addWidget(label_7, 2, 0, 1, 2);
        DTestSlider = new QSlider(groupBox_21);
        DTestSlider->setObjectName(QString::fromUtf8("DTestSlider"));
        // Set before the value, as 500 lies beyond a new slider's 99. The read-out beside it
        // starts at 0.5 for 500, so one slider step is a thousandth and the range is 0 to 1.
        DTestSlider->setMaximum(1000);
        DTestSlider->setSingleStep(1);
        DTestSlider->setValue(500);
        DTestSlider->setOrientation(Qt::Horizontal);
        gridLayout->addWidget(DTestSlider, 3, 0, 1, 1);
        label_8 = new QLabel(groupBox_21);
        label_8->setObjectName(QString::fromUtf8("label_8"));
        gridLayout->addWidget(label_8, 4, 0, 1, 2);
        stepsizeSlider = new QSlider(groupBox_21);
        stepsizeSlider->setObjectName(QString::fromUtf8("stepsizeSlider"));
        // The read-out starts at 3 for position 30, a tenth per step, so 1 to 250 means 0.1 to 25.
        // StartupRun's message asks for a step size larger than DSep x DTest: the start values
        // give 3 against 5 x 0.5 = 2.5, but DSep at 6 would already give 3 and no longer satisfy
        // it.
        stepsizeSlider->setMinimum(1);
        stepsizeSlider->setMaximum(250);
        stepsizeSlider->setValue(30);
        stepsizeSlider->setOrientation(Qt::Horizontal);
        gridLayout->addWidget(stepsizeSlider, 5, 0, 1, 1);
        eulerRadioButton = new QRadioButton(groupBox_21);
        eulerRadioButton->setObjectName(QString::fromUtf8("eulerRadioButton"));
        eulerRadioButton->setEnabled(true);
        // The three radio buttons share one parent, so Qt lets only one be checked at a time;
        // choosing another clears this one.
        eulerRadioButton->setChecked(true);
        gridLayout->addWidget(eulerRadioButton, 6, 0, 1, 2);
        label_5 = new QLabel(groupBox_21);
        label_5->setObjectName(QString::fromUtf8("label_5"));
        gridLayout->addWidget(label_5, 7, 0, 1, 2);
        eulerStepSize = new QDoubleSpinBox(groupBox_21);
        eulerStepSize->setObjectName(QString::fromUtf8("eulerStepSize"));
        // A QDoubleSpinBox rounds its value to two decimals by default, which would swallow a step
        // of 0.0001. The limits stay at Qt's defaults, 0 to 99.99.
        eulerStepSize->setDecimals(4);
        eulerStepSize->setSingleStep(0.0001);
        eulerStepSize->setValue(0.01);
        gridLayout->addWidget(eulerStepSize, 8, 0, 1, 2);
        RK2radioButton = new QRadioButton(groupBox_21);
        RK2radioButton->setObjectName(QString::fromUtf8("RK2radioButton"));
        RK2radioButton->setChecked(false);
        gridLayout->addWidget(RK2radioButton, 9, 0, 1, 2);
        label_6 = new QLabel(groupBox_21);
        label_6->setObjectName(QString::fromUtf8("label_6"));
        gridLayout->addWidget(label_6, 10, 0, 1, 2);
        RK2StepSize = new QDoubleSpinBox(groupBox_21);
        RK2StepSize->setObjectName(QString::fromUtf8("RK2StepSize"));
        // Same precision, step and start value as the Euler box, so both methods begin with an
        // equal step size.
        RK2StepSize->setDecimals(4);
        RK2StepSize->setSingleStep(0.0001);
        RK2StepSize->setValue(0.01);
        gridLayout->addWidget(RK2StepSize, 11, 0, 1, 2);
        euler_RK2Button = new QRadioButton(groupBox_21);
        euler_RK2Button->setObjectName(QString::fromUtf8("euler_RK2Button"));
        euler_RK2Button->setChecked(false);
        gridLayout->addWidget(euler_RK2Button, 12, 0, 1, 2);
        clearSLButton = new QPushButton(groupBox_21);
        clearSLButton->setObjectName(QString::fromUtf8("clearSLButton"));
        gridLayout->addWidget(clearSLButton, 13, 0, 1, 2);
        // StartupRun clicks this button when streamlines are wanted without a given seed, so
        // whatever is connected to it also runs at start-up.
        calcStreamLinesBtn = new QPushButton(groupBox_21);
        calcStreamLinesBtn->setObjectName(QString::fromUtf8("calcStreamLinesBtn"));
        gridLayout->addWidget(calcStreamLinesBtn, 14, 0, 1, 2);
        // newReadout makes its line edit a child of groupBox_21, so the group has to exist before
        // these calls.
        DSepTB = newReadout(QString::fromUtf8("DSepTB"));
        gridLayout->addWidget(DSepTB, 1, 1, 1, 1);
        DTestTB = newReadout(QString::fromUtf8("DTestTB"));
        gridLayout->addWidget(DTestTB, 3, 1, 1, 1);
        StepSizeTB = newReadout(QString::fromUtf8("StepSizeTB"));
        gridLayout->addWidget(StepSizeTB, 5, 1, 1, 1);
        DSepSlider = new QSlider(groupBox_21);
        DSepSlider->setObjectName(QString::fromUtf8("DSepSlider"));
        // The slider clamps what it is given: StartupRun passes on a dsep above 0, and a value of
        // 40 would end up as 30.
        DSepSlider->setMinimum(1);
        DSepSlider->setMaximum(30);
        DSepSlider->setValue(5);
        DSepSlider->setOrientation(Qt::Horizontal);
        gridLayout->addWidget(DSepSlider, 1, 0, 1, 1);
    }

    // A narrow read-only line edit showing a slider value as the view uses it.
    QLineEdit *newReadout(const QString &name)
    {
        QLineEdit *readout = new QLineEdit(groupBox_21);
        readout->setObjectName(name);
        // Only the width is limited, to 30 pixels; 16777215 is Qt's largest widget size and leaves
        // the height free.
        readout->setMaximumSize(QSize(30, 16777215));
        readout->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        // Stops typing only: setText still works, so the text can follow its slider.
        readout->setReadOnly(true);
        return readout;
    }
};

namespace Ui {
    // The empty subclass offers the widget tree as Ui::MainWindow, and the namespace keeps it
    // apart from the application's own MainWindow class.
    class MainWindow : public Ui_MainWindow {};
}
