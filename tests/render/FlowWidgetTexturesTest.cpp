// The view's field textures: channel lists, progress lines, refused
// datasets, padded textures and the transfer texture.
#include "SelectedTests.h"
#include "RenderFixtures.h"
#include "SameBits.h"

#include <QTest>

#include "ConsoleCapture.h"
#include "NetcdfFixture.h"
#include "reader/DatasetLoader.h"
#include "view/FieldTexels.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include "view/TextureCapabilities.h"

namespace {

// Reads the size of level 0 from GL itself, so a texture name that has no storage yet comes back
// as 0 x 0; the channel list test relies on that to tell unbuilt entries from built ones. It needs
// a current context and leaves the target unbound.
QSize textureSize(GLenum target, GLuint texture)
{
    glBindTexture(target, texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(target, 0);
    return QSize(width, height);
}

// The texels of a 2D texture as GL holds them, read back as floats.
std::vector<float> textureTexels(GLuint texture, GLenum format, int components, QSize size)
{
    // glGetTexImage writes the whole of level 0, so size has to be the allocated size, padding
    // included, and components has to match format. Too small a size would let GL write past the
    // end of this vector.
    std::vector<float> texels(size_t(size.width()) * size_t(size.height()) * size_t(components));
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed without gaps, as the vector's length assumes. The setting stays in the
    // context after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// The expected texels, computed on the CPU from the channel's present values and its own grid.
// Because nothing passes through GL, the tests can compare them bit for bit with the view's
// copies, and a call after new values gives the new expectation.
std::vector<float> dataTexelsOf(const DataChannel &channel)
{
    const FieldTexels field(*channel.getGrid());
    std::vector<float> texels(size_t(field.width()) * size_t(field.height()));
    field.computeDataTexels(channel, texels.data());
    return texels;
}

} // namespace

// Each test builds its own ShownView, so views and datasets are not shared between tests. What
// does outlast a test are the static switches for texture sizes and texel copies: cleanup() resets
// the first, and normalRunKeepsNoTexelCopies() resets the second itself.
class FlowWidgetTexturesTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void channelListsFollowDataset_data();
    void channelListsFollowDataset();
    void secondLoadReplacesEntries();
    void progressLinesNumberTextures();
    void progressLinesBoundedForTallFields_data();
    void progressLinesBoundedForTallFields();
    void channelChosenAgainShowsNewValues();
    void showsEveryChannelOfAGridFile();
    void datasetWithoutVelocityShowsItsChannelAlone();
    void paddedTextureKeepsContentStride_data();
    void paddedTextureKeepsContentStride();
    void channelSelectionIgnoresIndexOutsideList();
    void transferTextureHoldsTable();
    void unbindableVectorTextureStillRebuildsTexels();
    void normalRunKeepsNoTexelCopies();
    void refusesFieldBeyondTextureSizeLimit();
};

// Qt Test calls this after every test function and data row, also when a QVERIFY has returned
// early. A row that asked for power-of-two textures would otherwise pass that setting on to the
// tests after it.
void FlowWidgetTexturesTest::cleanup()
{
    TextureCapabilities::setNonPowerOfTwoDisabled(false);
}

void FlowWidgetTexturesTest::channelListsFollowDataset_data()
{
    QTest::addColumn<int>("scalarChannels");
    QTest::addColumn<QStringList>("names");

    // Without data channels the list still has one entry, the velocity magnitude, so the loops
    // over entries from 1 upwards do nothing in this row.
    QTest::newRow("no data channels") << 0 << QStringList{"Velocity"};
    QTest::newRow("three data channels") << 3 << QStringList{"Velocity", "Data 1", "Data 2", "Data 3"};
}

void FlowWidgetTexturesTest::channelListsFollowDataset()
{
    QFETCH(int, scalarChannels);
    QFETCH(QStringList, names);

    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(!view.hasDataset());
    QVERIFY(shown.load(uniformFlowFiles(5, 4, 1.0f, 0.5f, scalarChannels)));
    Dataset &dataset = *shown.lastDataset();

    QVERIFY(view.hasDataset());
    QCOMPARE(view.channelNames(), names);
    QCOMPARE(view.getDataTextures().size(), names.size());
    QCOMPARE(view.getDataTexels().size(), names.size());
    QCOMPARE(view.getCurrentDataTexture(), view.getDataTextures().first());
    QCOMPARE(view.getFieldWidth(), 5);
    QCOMPARE(view.getFieldHeight(), 4);

    // Entry 0 shows the velocity magnitude, created after the two position
    // channels; entry k > 0 shows data channel k in slot k + 2. Only the
    // shown entry's texture is built with the dataset, the others when first
    // chosen.
    const int magnitudeSlot = 3 + scalarChannels + 2;
    QCOMPARE(textureSize(GL_TEXTURE_2D, view.getDataTextures()[0]), QSize(5, 4));
    // Three slots come before the data channels and two position channels after them, so the
    // magnitude is in slot 3 + 3 + 2 = 8 with three data channels and in slot 5 with none. The
    // count 20 is 5 x 4 texels.
    QVERIFY(sameBits(view.getDataTexels()[0], dataTexelsOf(*dataset.getChannel(magnitudeSlot)).data(), 20));
    for (int entry = 1; entry < names.size(); ++entry) {
        // An entry that was never chosen has its texture name and its place in the texel list
        // already, but no storage and a null pointer. This loop must finish before the next one
        // starts choosing entries, since choosing builds them.
        QCOMPARE(textureSize(GL_TEXTURE_2D, view.getDataTextures()[entry]), QSize(0, 0));
        QVERIFY(view.getDataTexels()[entry] == nullptr);
    }
    for (int entry = 1; entry < names.size(); ++entry) {
        view.setCurrentChannelTexture(entry);
        QCOMPARE(view.getCurrentDataTexture(), view.getDataTextures()[entry]);
        QCOMPARE(textureSize(GL_TEXTURE_2D, view.getDataTextures()[entry]), QSize(5, 4));
        // Entry 1 is slot 3, entry 2 slot 4 and so on, because the entries count from the
        // magnitude and the slots from the first velocity component.
        QVERIFY(sameBits(view.getDataTexels()[entry], dataTexelsOf(*dataset.getChannel(entry + 2)).data(), 20));
    }
}

void FlowWidgetTexturesTest::secondLoadReplacesEntries()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    // The second dataset differs in width, height, flow direction and number of channels. Lists
    // that were appended to instead of replaced would hold six entries, and texels left from the
    // first load would not match.
    QVERIFY(shown.load(uniformFlowFiles(4, 4, 1.0f, 0.0f, 3)));
    QVERIFY(shown.load(uniformFlowFiles(6, 3, 0.0f, 1.0f, 1)));
    Dataset &second = *shown.lastDataset();

    QCOMPARE(view.channelNames(), (QStringList{"Velocity", "Data 1"}));
    QCOMPARE(view.getDataTextures().size(), 2);
    QCOMPARE(view.getDataTexels().size(), 2);
    QCOMPARE(view.getCurrentDataTexture(), view.getDataTextures().first());
    QCOMPARE(view.getFieldWidth(), 6);
    QCOMPARE(view.getFieldHeight(), 3);
    view.setCurrentChannelTexture(1);
    // Data 1 has to be chosen first, as its texels do not exist before that. The field has 6 x 3 =
    // 18 texels.
    QVERIFY(sameBits(view.getDataTexels()[1], dataTexelsOf(*second.getChannel(3)).data(), 18));

    const FieldTexels field(*second.getGrid());
    std::vector<float> vectorTexels(18 * 3);
    // Channels 0 and 1 are the x and y velocity. The result takes three floats per texel, hence
    // the 18 * 3 above.
    field.computeVectorTexels(*second.getChannel(0), *second.getChannel(1), vectorTexels.data());
    QVERIFY(sameBits(view.getVectorTexels(), vectorTexels.data(), vectorTexels.size()));
}

void FlowWidgetTexturesTest::progressLinesNumberTextures()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    // The dataset is read before the capture starts, which keeps the loader's own output out of
    // the compared text.
    std::unique_ptr<Dataset> dataset = loadDataset(uniformFlowFiles(3, 4, 1.0f, 0.0f, 3));
    QVERIFY(dataset);
    ConsoleCapture capture;
    view.loadData(dataset.get());
    capture.stop();

    // Texture 1 is the vector texture, 2 the velocity magnitude, 3 to 5 Data 1 to 3;
    // each line is written before its row, so none shows 100 %.
    const auto linesOf = [](int texture) {
        // With four rows the share done before row r is r / 4, which gives 0, 25, 50 and 75 %. The
        // carriage return lets each line overwrite the one before it on a console.
        std::string lines;
        for (const char *percent : {"000.00", "025.00", "050.00", "075.00"})
            lines += "- " + std::to_string(texture) + ". Texture " + percent + " % \r";
        return lines;
    };
    const std::string expected = "\n- Generating Data Texture...\n" + linesOf(1) + linesOf(2)
                               + "- Data Texture generated.\n\n";
    const std::string &out = capture.out();
    // Whatever loadData() prints ahead of this heading is not compared. The check for npos must
    // come before substr(), which throws for a position beyond the end.
    const size_t start = out.find("\n- Generating Data Texture...");
    QVERIFY(start != std::string::npos);
    QCOMPARE(out.substr(start), expected);
    QCOMPARE(capture.err(), std::string());

    // A channel's texture is built with its lines when the channel is first
    // chosen; building it again for new values is silent.
    ConsoleCapture choosing;
    // Entry k is texture k + 2. Choosing entry 2 builds texture 4 with its lines, and coming back
    // to it prints nothing. After channelsChanged() the entries built before are rebuilt silently,
    // while entry 3, chosen for the first time, prints the lines of texture 5. Entry 1 is never
    // chosen, so texture 3 has no lines.
    view.setCurrentChannelTexture(2);
    view.setCurrentChannelTexture(0);
    view.setCurrentChannelTexture(2);
    view.channelsChanged();
    view.setCurrentChannelTexture(0);
    view.setCurrentChannelTexture(3);
    choosing.stop();
    QCOMPARE(choosing.out(), linesOf(4) + linesOf(5));
    QCOMPARE(choosing.err(), std::string());
}

void FlowWidgetTexturesTest::progressLinesBoundedForTallFields_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("percents");   // the entries of each texture, in order
    // Seven rows are fewer than ten entries, so each row gets a line: row 1 shows 1 / 7 = 14.29 %.
    QTest::newRow("fewer rows than entries") << 7
        << QStringList{"000.00", "014.29", "028.57", "042.86", "057.14", "071.43", "085.71"};
    // The number of lines stays at ten however many rows there are. A line appears at the first
    // row that reaches the next tenth: a tenth of 2161 is 216.1, so the second line comes at row
    // 217, and 217 / 2161 = 10.04 %.
    QTest::newRow("a tenth each") << 2161
        << QStringList{"000.00", "010.04", "020.04", "030.03", "040.03", "050.02", "060.02", "070.01",
                       "080.01", "090.00"};
}

void FlowWidgetTexturesTest::progressLinesBoundedForTallFields()
{
    QFETCH(int, rows);
    QFETCH(QStringList, percents);
    ShownView shown;
    FlowWidget &view = shown.view();
    std::unique_ptr<Dataset> dataset = loadDataset(uniformFlowFiles(2, rows, 1.0f, 0.0f));
    QVERIFY(dataset);
    ConsoleCapture capture;
    view.loadData(dataset.get());
    capture.stop();

    QString expected = "\n- Generating Data Texture...\n";
    // Only the vector texture and the magnitude are built on loading, so the full list of
    // percentages is expected twice, texture by texture.
    for (int texture : {1, 2}) {
        for (const QString &percent : percents)
            expected += QStringLiteral("- %1. Texture %2 % \r").arg(texture).arg(percent);
    }
    expected += "- Data Texture generated.\n\n";
    const QString out = QString::fromStdString(capture.out());
    const int start = out.indexOf("\n- Generating Data Texture...");
    QVERIFY(start >= 0);
    QCOMPARE(out.mid(start), expected);
}

void FlowWidgetTexturesTest::channelChosenAgainShowsNewValues()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(5, 4, 1.0f, 0.5f, 2)));
    Dataset &dataset = *shown.lastDataset();
    // Both channels are chosen once so that both textures exist with the old values; otherwise the
    // later choice of Data 1 would be a first build and prove nothing about stale textures.
    view.setCurrentChannelTexture(1);
    view.setCurrentChannelTexture(2);

    // New values (another timestep) while Data 2 is shown: Data 1's texture,
    // built for the old ones, must not come back as it was.
    for (int slot : {3, 4}) {
        // The slot number shifts the pattern, so the two channels get different values: node 0
        // holds 3 % 11 - 3 = 0 in slot 3 and 1 in slot 4, node 1 holds 7 and -3.
        DataChannel &channel = *dataset.getChannel(slot);
        std::vector<float> values;
        for (int node = 0; node < channel.getValueCount(); ++node)
            values.push_back(float((node * 7 + slot) % 11) - 3.0f);
        QVERIFY(channel.replaceValues(std::move(values)));
    }
    // The view is told only after both channels hold their new values. The shown entry must be
    // rebuilt by this call itself, as the next check reads it without choosing it again; Data 1 is
    // checked after being chosen.
    view.channelsChanged();
    QVERIFY(sameBits(view.getDataTexels()[2], dataTexelsOf(*dataset.getChannel(4)).data(), 20));
    view.setCurrentChannelTexture(1);
    QVERIFY(sameBits(view.getDataTexels()[1], dataTexelsOf(*dataset.getChannel(3)).data(), 20));
}

void FlowWidgetTexturesTest::showsEveryChannelOfAGridFile()
{
    // Thirteen data channels, as many as a grid file holds: the view adds its
    // node positions and velocity magnitude in slots beyond them.
    ShownView shown;
    FlowWidget &view = shown.view();
    std::unique_ptr<Dataset> crowded = loadDataset(uniformFlowFiles(5, 5, 1.0f, 0.0f, 13));
    QVERIFY(crowded);
    // Data channel k is in slot k + 2, so the thirteenth is in slot 15, the last one filled from
    // the files.
    DataChannel &last = *crowded->getChannel(15);
    for (int node = 0; node < last.getValueCount(); ++node)
        last.setValue(node, float(node % 7));
    // The range is reset once all values are in place and before the view computes texels from the
    // channel.
    last.resetRange();
    QVERIFY(view.loadData(crowded.get()));
    QCOMPARE(view.channelNames().size(), 14);
    QCOMPARE(view.channelNames().last(), QString("Data 13"));
    view.setCurrentChannelTexture(13);
    QVERIFY(sameBits(view.getDataTexels()[13], dataTexelsOf(last).data(), 25));
    // Slots 0 to 15 come from the files; two node positions and the velocity magnitude bring the
    // count to 19.
    QVERIFY(crowded->getSlotCount() >= 19);
}

// A map without velocity: its first variable coloured, no arrow even with
// the glyphs on, every vector texel missing, no streamline to place.
void FlowWidgetTexturesTest::datasetWithoutVelocityShowsItsChannelAlone()
{
    // The folder is deleted with this object, so it is declared first and outlives the loading of
    // the file written into it.
    QTemporaryDir folder;
    // precip = 10 i at column i, on 5 x 5 nodes.
    const QString path = writeNetcdf(folder.path(), "precip", R"(dimensions: lat = 5 ; lon = 5 ;
variables:
  double lat(lat) ; lat:units = "degrees_north" ;
  double lon(lon) ; lon:units = "degrees_east" ;
  float precip(lat, lon) ; precip:units = "mm" ;
  float snow(lat, lon) ;
data:
  lat = 0, 1, 2, 3, 4 ; lon = 0, 1, 2, 3, 4 ;
  precip = 0, 10, 20, 30, 40,  0, 10, 20, 30, 40,  0, 10, 20, 30, 40,  0, 10, 20, 30, 40,  0, 10, 20, 30, 40 ;
  snow = 1, 1, 1, 1, 1,  1, 1, 1, 1, 1,  1, 1, 1, 1, 1,  1, 1, 1, 1, 1,  1, 1, 1, 1, 1 ;)");
    QVERIFY(!path.isEmpty());
    // Declared before the view and therefore destroyed after it, so the view never holds a dataset
    // that is already gone.
    Dataset dataset;
    {
        ConsoleCapture quiet;
        QVERIFY(DatasetLoader::load(dataset, QFile::encodeName(path).toStdString(), false));
    }
    ShownView shown;
    FlowWidget &view = shown.view();
    {
        ConsoleCapture quiet;
        // Loading creates textures, which needs the view's GL context to be current. The test
        // calls loadData() directly here, not through the fixture's load().
        view.makeCurrent();
        QVERIFY(view.loadData(&dataset));
    }
    QVERIFY(!view.hasVelocity());
    // No "Velocity" entry is put in front, so entry 0 is the first variable of the file and is the
    // one shown after loading.
    QCOMPARE(view.channelNames(), QStringList({"precip", "snow"}));
    // The vector texels are still allocated for all 25 nodes, three floats each. Missing velocity
    // is marked by NaN and not by zero, which would read as fluid at rest.
    const float *vectors = view.getVectorTexels();
    QVERIFY(vectors != nullptr);
    for (int k = 0; k < 25 * 3; ++k)
        QVERIFY(std::isnan(vectors[k]));
    shown.uploadRampTable();
    // The same scene is drawn with glyphs off and then on, with nothing else changed between, so
    // equal bytes mean that the glyph setting added no pixel.
    view.setGlyphActive(0);
    const Frame without = shown.render();
    view.setGlyphActive(2);
    const Frame with = shown.render();
    QVERIFY(with.rgba == without.rgba);
    // The middle column holds 20 of 0 … 40.
    QVERIFY2(coloursClose(with.shownAt(0.5, 0.5), rampColour(0.5f), 3),
             qPrintable(with.shownAt(0.5, 0.5).name()));
    ConsoleCapture console;
    // The refusal is a return value of -1 together with one message on the error stream.
    // Successful placement elsewhere in these tests gives a value of 0 or more.
    QCOMPARE(view.placeEvenStreamlines(QPointF(1, 1)), -1);
    console.stop();
    QCOMPARE(console.err(), std::string("+ No streamlines: this dataset has no velocity.\n"));
}

void FlowWidgetTexturesTest::paddedTextureKeepsContentStride_data()
{
    QTest::addColumn<bool>("nonPowerOfTwo");
    QTest::addColumn<QSize>("allocated");

    QTest::newRow("any size") << true << QSize(100, 60);
    // Each side grows to the next power of two: 100 to 128 and 60 to 64.
    QTest::newRow("power of two only") << false << QSize(128, 64);
}

void FlowWidgetTexturesTest::paddedTextureKeepsContentStride()
{
    QFETCH(bool, nonPowerOfTwo);
    QFETCH(QSize, allocated);

    ShownView shown;
    FlowWidget &view = shown.view();
    // The switch has to be set before the load, because the textures get their size when they are
    // built.
    TextureCapabilities::setNonPowerOfTwoDisabled(!nonPowerOfTwo);
    QVERIFY(shown.load(uniformFlowFiles(100, 60, 0.5f, -1.0f, 1)));
    Dataset &dataset = *shown.lastDataset();

    QCOMPARE(view.getFieldWidth(), 100);
    QCOMPARE(view.getFieldHeight(), 60);
    // Choosing the entry builds its texture; before that, the size asked for below would be 0 x 0.
    view.setCurrentChannelTexture(1);
    const GLuint dataTexture = view.getDataTextures()[1];
    QCOMPARE(textureSize(GL_TEXTURE_2D, dataTexture), allocated);

    // The CPU copies keep a row stride of 100 texels whatever was allocated.
    const FieldTexels field(*dataset.getGrid());
    std::vector<float> vectorTexels(6000 * 3);
    field.computeVectorTexels(*dataset.getChannel(0), *dataset.getChannel(1), vectorTexels.data());
    QVERIFY(sameBits(view.getVectorTexels(), vectorTexels.data(), vectorTexels.size()));
    const std::vector<float> dataTexels = dataTexelsOf(*dataset.getChannel(3));
    QVERIFY(sameBits(view.getDataTexels()[1], dataTexels.data(), dataTexels.size()));

    // The texture holds the content in its lower-left 100 x 60 texels, the
    // value in 16 bits (R) and its presence (G), at 4 bytes per texel.
    GLint redBits = 0;
    GLint greenBits = 0;
    glBindTexture(GL_TEXTURE_2D, dataTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &redBits);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &greenBits);
    QCOMPARE(redBits, 16);
    QCOMPARE(greenBits, 16);
    // Sized for the allocated texture, not for the field, since GL returns the padding too: 128 x
    // 64 texels with two floats each are 16384 floats.
    std::vector<float> image(size_t(allocated.width()) * size_t(allocated.height()) * 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_FLOAT, image.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The stride differs between the two copies. In the padded texture, texel (50, 30) starts at
    // float (30 * 128 + 50) * 2 = 7780, while the CPU copy has it at 30 * 100 + 50 = 3050. Rows
    // above 0 would show a mix-up of the two strides.
    for (int r : {0, 1, 30, 59}) {
        for (int c : {1, 2, 50, 99}) {
            const float *stored = &image[(size_t(r) * size_t(allocated.width()) + size_t(c)) * 2];
            // Rounding to 16 bits moves a value by at most half a step of 1 / 65535; the extra
            // 1e-7 leaves room for float rounding.
            QVERIFY2(std::fabs(stored[0] - dataTexels[size_t(r) * 100 + size_t(c)]) <= 0.5f / 65535.0f + 1e-7f,
                     qPrintable(QString("texel %1,%2").arg(c).arg(r)));
            QCOMPARE(stored[1], 1.0f);
        }
    }
}

void FlowWidgetTexturesTest::channelSelectionIgnoresIndexOutsideList()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(4, 4, 1.0f, 0.0f, 2)));
    const QList<GLuint> textures = view.getDataTextures();
    QCOMPARE(textures.size(), 3);

    view.setCurrentChannelTexture(2);
    QCOMPARE(view.getCurrentDataTexture(), textures[2]);
    // Both ends are tried: -1, and 3, which is the length of the list and so the first index past
    // it. Entry 2 is selected beforehand, so a fallback to entry 0 would be noticed.
    view.setCurrentChannelTexture(-1);
    QCOMPARE(view.getCurrentDataTexture(), textures[2]);
    view.setCurrentChannelTexture(3);
    QCOMPARE(view.getCurrentDataTexture(), textures[2]);
    // A valid index must still work after the ignored ones.
    view.setCurrentChannelTexture(0);
    QCOMPARE(view.getCurrentDataTexture(), textures[0]);
}

void FlowWidgetTexturesTest::transferTextureHoldsTable()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    // Zero is GL's name for no texture, which is what the view reports until a table has been
    // uploaded.
    QCOMPARE(view.getTransferTexture(), GLuint(0));
    shown.uploadRampTable();
    const GLuint transfer = view.getTransferTexture();
    QVERIFY(transfer != 0);
    // A second upload must refill the same texture. A new name each time would leave anything
    // holding the old one with an outdated table.
    shown.uploadRampTable();
    QCOMPARE(view.getTransferTexture(), transfer);

    QCOMPARE(textureSize(GL_TEXTURE_1D, transfer).width(), 512);
    std::vector<float> stored(512 * 4);
    glBindTexture(GL_TEXTURE_1D, transfer);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_FLOAT, stored.data());
    glBindTexture(GL_TEXTURE_1D, 0);
    const std::vector<float> table = rampTransferTable();
    // The tolerance is far below half a step of an 8-bit channel, about 0.002, so the table has to
    // be stored more finely than that.
    for (size_t k = 0; k < stored.size(); ++k)
        QVERIFY(std::fabs(stored[k] - table[k]) < 1e-4f);
}

void FlowWidgetTexturesTest::unbindableVectorTextureStillRebuildsTexels()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(4, 4, 1.0f, 0.0f)));

    // The vector texture holds four bytes per texel at any field size.
    GLuint vectorTexture = view.getVectorTexture();
    glBindTexture(GL_TEXTURE_2D, vectorTexture);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Ten bits for each of three components and two for alpha make 32 bits, the four bytes named
    // above.
    QCOMPARE(format, GLint(GL_RGB10_A2));
    QVERIFY(vectorTexture != 0);
    // Its name now belongs to a 1D texture: binding it as 2D fails.
    glDeleteTextures(1, &vectorTexture);
    // A texture takes its target from its first bind. Deleting freed the name, and this bind
    // creates a new object under the same number as a 1D texture. The view still holds that number
    // and meets the invalid operation on its next 2D bind.
    glBindTexture(GL_TEXTURE_1D, vectorTexture);
    glBindTexture(GL_TEXTURE_1D, 0);

    std::unique_ptr<Dataset> next = loadDataset(uniformFlowFiles(6, 3, 0.0f, 1.0f, 1));
    QVERIFY(next);
    ConsoleCapture capture;
    view.loadData(next.get());
    capture.stop();
    // The text is compared whole, so the failed bind must be reported exactly once and cause no
    // further GL errors in the textures built after it.
    QCOMPARE(capture.err(), std::string("Could not bind texture: invalid operation\n"));

    // The CPU copy follows the new field, which the streamline placement reads.
    QCOMPARE(view.getFieldWidth(), 6);
    QCOMPARE(view.getFieldHeight(), 3);
    const FieldTexels field(*next->getGrid());
    std::vector<float> vectorTexels(18 * 3);
    field.computeVectorTexels(*next->getChannel(0), *next->getChannel(1), vectorTexels.data());
    QVERIFY(sameBits(view.getVectorTexels(), vectorTexels.data(), vectorTexels.size()));
    QCOMPARE(view.channelNames(), (QStringList{"Velocity", "Data 1"}));
    // The magnitude has its own texture, which must be built for the new field although the vector
    // texture could not be.
    QCOMPARE(textureSize(GL_TEXTURE_2D, view.getDataTextures()[0]), QSize(6, 3));
}

int runFlowWidgetTexturesTests(int argc, char **argv)
{
    FlowWidgetTexturesTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "FlowWidgetTexturesTest.moc"

void FlowWidgetTexturesTest::normalRunKeepsNoTexelCopies()
{
    // Wide enough that every texture is built and uploaded in several bands
    // when no copy is kept, and varied along the rows so a misplaced band shows.
    DatasetFiles files = DatasetFiles::uniform(2600, 1700, 0.5f);
    files.scalarChannels = 1;
    // Each record holds three velocity components followed by one value for the single data
    // channel. The last value depends on both i and j, so shifted rows do not look alike.
    files.record = [](int i, int j) {
        return std::vector<float>{std::sin(0.01f * float(i + j)), float(j % 97) - 40.0f, 0.0f,
                                  float((i * 7 + j * 13) % 251)};
    };
    // Loads the same files with or without CPU copies and returns what GL holds. On a failed load,
    // or when copies exist that should not, it returns an empty list, which the size checks below
    // turn into a failure.
    auto uploaded = [&files](bool kept) {
        FlowWidget::setTexelCopiesKept(kept);
        ShownView shown;
        FlowWidget &view = shown.view();
        const bool loaded = shown.load(files);
        // Put back straight after the load and ahead of every return. The switch is static, and
        // the other tests read the view's copies.
        FlowWidget::setTexelCopiesKept(true);
        std::vector<std::vector<float>> textures;
        if (!loaded)
            return textures;
        if (!kept && (view.getVectorTexels() != nullptr || !view.getDataTexels().isEmpty()))
            return textures;
        view.makeCurrent();
        const QSize size(view.getFieldWidth(), view.getFieldHeight());
        for (GLuint texture : view.getDataTextures())
            textures.push_back(textureTexels(texture, GL_RG, 2, size));
        textures.push_back(textureTexels(view.getVectorTexture(), GL_RGBA, 4, size));
        return textures;
    };
    const std::vector<std::vector<float>> withCopies = uploaded(true);
    const std::vector<std::vector<float>> withoutCopies = uploaded(false);
    // Three textures: one for each of the two channel list entries and the vector texture.
    // Checking the first count on its own keeps two empty results from passing as equal.
    QCOMPARE(withCopies.size(), size_t(3));
    QCOMPARE(withoutCopies.size(), withCopies.size());
    // Exact equality is asked for, since both runs store the same values in the same formats and
    // are read back in the same way.
    for (size_t k = 0; k < withCopies.size(); ++k)
        QVERIFY2(withCopies[k] == withoutCopies[k], qPrintable(QString("texture %1").arg(k)));
}

void FlowWidgetTexturesTest::refusesFieldBeyondTextureSizeLimit()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    // A small dataset is shown first, so there is something to keep when the next one is refused.
    QVERIFY(shown.load(uniformFlowFiles(4, 4, 1.0f, 0.0f, 0)));
    const GLuint shownTexture = view.getCurrentDataTexture();
    view.makeCurrent();
    // The limit belongs to the GL implementation, so it is asked for with the view's context
    // current and not written as a number.
    const int limit = TextureCapabilities::maxTextureSize();
    QVERIFY(limit > 0);

    // One node over the limit is the smallest width to be refused, and two rows keep the dataset
    // small even where the limit is large.
    std::unique_ptr<Dataset> wide = loadDataset(uniformFlowFiles(limit + 1, 2, 1.0f, 0.0f, 0));
    QVERIFY(wide);
    ConsoleCapture capture;
    QVERIFY(!view.loadData(wide.get()));
    capture.stop();
    const std::string expected = "+ Cannot show a dataset of " + std::to_string(limit + 1)
                                 + " x 2 nodes: its textures would be " + std::to_string(limit + 1)
                                 + " x 2 texels, and this OpenGL's texture size limit (GL_MAX_TEXTURE_SIZE) is "
                                 + std::to_string(limit) + " texels per side.\n";
    QCOMPARE(capture.err(), expected);
    // The refusal must come before anything is replaced: the earlier texture is still the current
    // one and the field is still four texels wide.
    QCOMPARE(view.getCurrentDataTexture(), shownTexture);
    QCOMPARE(view.getFieldWidth(), 4);
}
