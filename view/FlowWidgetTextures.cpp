// Field textures of the view: the vector texture and one data texture per
// displayable channel, built on the CPU from a dataset and uploaded to GL, and
// the one-dimensional transfer-function texture.
#include "view/FlowWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "dataset/Dataset.h"
#include "view/ChannelList.h"
#include "view/FieldTexels.h"
#include "view/GLErrors.h"
#include "view/TextureCapabilities.h"

namespace {

// Channels the view adds to every dataset: node x, node y, velocity magnitude.
const int viewChannels = 3;
// Entries of the transfer-function colour table, four floats each.
const int transferTableSize = 512;

int countFreeSlots(const Dataset &dataset)
{
    int free = 0;
    for (int slot = 0; slot < Dataset::slotCount; ++slot) {
        if (dataset.getChannel(slot) == nullptr)
            ++free;
    }
    return free;
}

// One texture name; a failure leaves the view without textures, so it ends the process.
GLuint generateTextureName()
{
    discardPendingGLErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::cerr << "Error generating texture: " << glErrorText(error) << std::endl;
        endProcess();
    }
    return name;
}

bool bindFieldTexture(GLenum target, GLuint name)
{
    discardPendingGLErrors();
    glBindTexture(target, name);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::cerr << "Could not bind texture: " << glErrorText(error) << std::endl;
        return false;
    }
    return true;
}

// Texels converted per band of rows, so that the conversion never holds
// more than this many texels besides the field's own.
const size_t uploadBandTexels = size_t(1) << 20;

// Allocates the bound 2D texture at its full (possibly padded) size and
// writes the field content into its lower-left width x height texels.
// Each band of rows goes through convert(source texels, count, band buffer)
// first, which writes `components` floats per texel; sourceComponents
// floats per texel are read.
template <typename Convert>
void uploadFieldImage(GLenum internalFormat, GLenum format, int components, int sourceComponents,
                      int textureWidth, int textureHeight, int width, int height, const float *texels,
                      Convert convert)
{
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), textureWidth, textureHeight, 0, format, GL_FLOAT,
                 nullptr);
    const size_t rowTexels = static_cast<size_t>(width);
    const int bandRows = int(std::max<size_t>(1, uploadBandTexels / std::max<size_t>(rowTexels, 1)));
    std::vector<float> band(std::min<size_t>(static_cast<size_t>(bandRows), static_cast<size_t>(height))
                            * rowTexels * static_cast<size_t>(components));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int first = 0; first < height; first += bandRows) {
        const int rows = std::min(bandRows, height - first);
        const size_t count = static_cast<size_t>(rows) * rowTexels;
        convert(texels + static_cast<size_t>(first) * rowTexels * static_cast<size_t>(sourceComponents), count,
                band.data());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, width, rows, format, GL_FLOAT, band.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Filtering at the field's edges reads the edge texels, never the
    // opposite side's (GL's default wrap repeats the texture).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::cerr << "Could not upload texture: " << glErrorText(error) << std::endl;
}

// Vector texels (R, G, B; NaN where the velocity is missing) as RGBA with
// A = 1 where there is a velocity and 0 where not. Linear filtering then
// mixes A into the share of present texels, and the glyph pass draws an
// arrow only where that share is at least one half. Missing texels get a
// direction of length 0, which turns no neighbour's arrow.
void uploadVectorImage(int textureWidth, int textureHeight, int width, int height, const float *texels)
{
    uploadFieldImage(GL_RGBA8, GL_RGBA, 4, 3, textureWidth, textureHeight, width, height, texels,
                     [](const float *source, size_t count, float *target) {
                         for (size_t k = 0; k < count; ++k, source += 3, target += 4) {
                             const bool missing = std::isnan(source[0]) || std::isnan(source[1])
                                               || std::isnan(source[2]);
                             target[0] = missing ? 0.5f : source[0];
                             target[1] = missing ? 0.5f : source[1];
                             target[2] = missing ? 0.0f : source[2];
                             target[3] = missing ? 0.0f : 1.0f;
                         }
                     });
}

// Data texels (normalised values, NaN where no data) as two 16-bit channels:
// R = value x presence, G = presence (1 where there is a value, 0 where not).
// Linear filtering mixes both with the same weights, so R / G is the mean of
// the present texels alone and G their share: the colour-coding shader shows
// the no-data colour where G is below one half and R / G elsewhere. No texel
// that is not a number reaches GL, and none blends into a neighbour.
// 16 bits per value keep the colour following faint features of a channel
// with a large range (8 bits would show at most 256 colours).
void uploadDataImage(int textureWidth, int textureHeight, int width, int height, const float *texels)
{
    uploadFieldImage(GL_RG16, GL_RG, 2, 1, textureWidth, textureHeight, width, height, texels,
                     [](const float *source, size_t count, float *target) {
                         for (size_t k = 0; k < count; ++k, target += 2) {
                             const float value = source[k];
                             const bool missing = std::isnan(value);
                             // The shader clamps to 0 ... 1 anyway; clamping first keeps
                             // R within its 16-bit range.
                             target[0] = missing ? 0.0f : std::max(0.0f, std::min(1.0f, value));
                             target[1] = missing ? 0.0f : 1.0f;
                         }
                     });
}

// The console line that counts the rows of texture number textureNumber;
// it ends in a carriage return, so each row redraws it. None when not shown.
FieldTexels::RowStarted progressLine(int textureNumber, int rows, bool shown = true)
{
    if (!shown)
        return FieldTexels::RowStarted();
    return [textureNumber, rows](int row) {
        std::printf("- %d. Texture %06.2f %% \r", textureNumber, double(float(row) / float(rows) * 100.0f));
        std::fflush(stdout);
    };
}

size_t texelCount(int textureWidth, int textureHeight)
{
    return static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight);
}

} // namespace

bool FlowWidget::loadData(Dataset *newDataset)
{
    if (newDataset == nullptr)
        return false;
    // Slot -1 must never be used: a dataset the view cannot extend is not shown.
    if (countFreeSlots(*newDataset) < viewChannels) {
        std::cerr << "+ Cannot show a dataset with " << newDataset->getNumChannels() - Dataset::velocityChannels
                  << " data channels: the view needs " << viewChannels
                  << " free channel slots for node positions and velocity magnitude (at most "
                  << Dataset::slotCount - Dataset::velocityChannels - viewChannels << " data channels)."
                  << std::endl;
        return false;
    }
    makeCurrent();
    dataset = newDataset;
    positionXSlot = dataset->createPositionChannel(0);
    positionYSlot = dataset->createPositionChannel(1);
    // Nothing of the dataset shown before stays: its lines and what they were made from go.
    lines.newDataset(lineChannels());
    velocityMagnitudeSlot = dataset->createMagnitudeChannel(0, 1, 2);
    channelCount = dataset->getNumChannels();

    std::cout << std::endl << "- Generating Data Texture..." << std::endl;
    buildFieldTextures();
    std::cout << "- Data Texture generated." << std::endl << std::endl;
    pictureChanged();
    return true;
}

void FlowWidget::buildFieldTextures()
{
    if (dataset != nullptr) {
        const DataChannel *velocityX = dataset->getChannel(0);
        FieldTexels field(*velocityX->getGrid());
        field.setGeographic(dataset->isGeographic());
        // All channels share the grid, so one size serves every texture.
        setFieldSize(field, TextureCapabilities::nonPowerOfTwo());
        buildVectorTexture(field);
        discardDataTextures();
        listDataChannels();
        for (int entry = 0; entry < channelSlots.size(); ++entry)
            buildDataTexture(entry, field);
        currentDataTexture = dataTextures.first();
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    refreshProjection();
}

void FlowWidget::setFieldSize(const FieldTexels &field, bool nonPowerOfTwo)
{
    fieldWidth = field.width();
    fieldHeight = field.height();
    textureWidth = FieldTexels::textureSize(fieldWidth, nonPowerOfTwo);
    textureHeight = FieldTexels::textureSize(fieldHeight, nonPowerOfTwo);
}

void FlowWidget::buildVectorTexture(const FieldTexels &field)
{
    if (vectorTexture == 0)
        vectorTexture = generateTextureName();
    // Without the texture the CPU copy is still rebuilt: the streamline
    // placement reads it with the new field size.
    const bool bound = bindFieldTexture(GL_TEXTURE_2D, vectorTexture);
    delete[] vectorTexels;
    vectorTexels = new float[texelCount(textureWidth, textureHeight) * 3];
    field.computeVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), vectorTexels,
                              progressLine(1, fieldHeight, textureProgressShown));
    if (bound)
        uploadVectorImage(textureWidth, textureHeight, fieldWidth, fieldHeight, vectorTexels);
}

void FlowWidget::discardDataTextures()
{
    channelSlots.clear();
    channelNameList.clear();
    if (!dataTextures.isEmpty()) {
        const QVector<GLuint> names = dataTextures.toVector();
        glDeleteTextures(GLsizei(names.size()), names.constData());
        dataTextures.clear();
    }
    for (float *texels : dataTexels)
        delete[] texels;
    dataTexels.clear();
}

void FlowWidget::listDataChannels()
{
    const ChannelList list = ChannelList::of(*dataset, velocityMagnitudeSlot);
    channelSlots = list.slotNumbers;
    channelNameList = list.names;
}

void FlowWidget::buildDataTexture(int entry, const FieldTexels &field)
{
    dataTextures.append(generateTextureName());
    if (!bindFieldTexture(GL_TEXTURE_2D, dataTextures.last())) {
        dataTexels.append(nullptr);
        return;
    }
    float *texels = new float[texelCount(textureWidth, textureHeight)];
    dataTexels.append(texels);
    field.computeDataTexels(*dataset->getChannel(channelSlots[entry]), texels,
                            progressLine(entry + 2, fieldHeight, textureProgressShown));
    uploadDataImage(textureWidth, textureHeight, fieldWidth, fieldHeight, texels);
}

void FlowWidget::setCurrentChannelTexture(int val)
{
    // The selector reports -1 while it is emptied for a reload: keep the
    // texture shown until a valid entry is chosen.
    if (val < 0 || val >= dataTextures.size())
        return;
    currentDataTexture = dataTextures[val];
    pictureChanged();
}

void FlowWidget::loadTransferTexture(const float *table)
{
    makeCurrent();
    if (transferTexture == 0)
        transferTexture = generateTextureName();
    if (!bindFieldTexture(GL_TEXTURE_1D, transferTexture))
        return;
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA16, transferTableSize, 0, GL_RGBA, GL_FLOAT, table);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::cerr << "Could not upload texture: " << glErrorText(error) << std::endl;
        return;
    }
    // The legend shows the colours the field is drawn with, so only a table
    // that reached the texture.
    keepLegendColours(table, transferTableSize);
    pictureChanged();
}
