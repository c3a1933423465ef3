// Field textures of the view: the vector texture and one data texture per
// displayable channel, built on the CPU from a dataset and uploaded to GL, and
// the one-dimensional transfer-function texture.
#include "view/FlowWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "dataset/LargeArrays.h"
#include "dataset/Dataset.h"
#include "dataset/GridGeometry.h"
#include "view/ChannelList.h"
#include "view/FieldTexels.h"
#include "view/GLErrors.h"
#include "view/TextureCapabilities.h"
#include "view/TimestepTexels.h"

namespace {

// The vector texture: direction R, G and magnitude B at 10 bits each and
// presence A (1 where there is a velocity), four bytes per texel, so that even
// a field of the largest texture size fits one texture (software GL refuses
// any single texture over 1 GiB).
const GLint vectorTextureFormat = GL_RGB10_A2;

// Entries of the transfer-function colour table, four floats each.
const int transferTableSize = 512;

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

// Allocates the bound 2D texture at its full (possibly padded) size.
void allocateFieldImage(GLint internalFormat, GLenum format, int textureWidth, int textureHeight)
{
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, textureWidth, textureHeight, 0, format, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Filtering at the field's edges reads the edge texels, never the
    // opposite side's (GL's default wrap repeats the texture).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Writes rows firstRow ... firstRow + rows - 1 of the field content, width
// texels each, into the bound texture's lower-left part, in the texture's own
// packed form (type), which GL copies as it is rather than converting texel
// by texel.
void uploadFieldRows(GLenum format, GLenum type, int width, int firstRow, int rows, const void *texels)
{
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rows, format, type, texels);
}

// x in 0 … 1 as an unsigned normalised integer of the given largest value,
// rounded to the nearest (ties to even) as GL converts floats.
inline std::uint32_t toUnorm(float x, float largest)
{
    const float scaled = std::max(0.0f, std::min(1.0f, x)) * largest;
#if defined(__SSE__)
    // The processor's conversion in its default rounding (to nearest, ties
    // to even): std::lrint gives the same but is a library call per value.
    return std::uint32_t(_mm_cvtss_si32(_mm_set_ss(scaled)));
#else
    return std::uint32_t(std::lrint(scaled));
#endif
}

void reportUploadError()
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::cerr << "Could not upload texture: " << glErrorText(error) << std::endl;
}

// Texels converted per piece of an upload, so that the conversion never
// holds more than this many texels besides the rows it converts.
const size_t conversionTexels = size_t(1) << 20;

// A working array of this thread holding at least count elements, kept from
// one texture build to the next: a fresh array of megabytes costs a page
// fault every few kilobytes, on every build. One holds at most a band of
// float texels, the others a piece of converted ones.
template <typename Element>
std::vector<Element> &scratch(size_t count)
{
    thread_local std::vector<Element> kept;
    if (kept.size() < count) {
        std::vector<Element>().swap(kept);
        kept.resize(count);
    }
    return kept;
}

// Uploads rows firstRow ... firstRow + rows - 1 (width texels each, sourceComponents
// floats per texel) into the bound texture, each piece converted first by
// convert(source, count, target), which writes `components` Packed values per
// texel, of GL type `type`.
template <typename Packed, typename Convert>
void uploadConvertedRows(GLenum format, GLenum type, int components, int sourceComponents, int width, int firstRow,
                         int rows, const float *texels, Convert convert)
{
    const size_t rowTexels = static_cast<size_t>(std::max(width, 1));
    const int pieceRows = int(std::max<size_t>(1, conversionTexels / rowTexels));
    std::vector<Packed> &piece = scratch<Packed>(std::min<size_t>(size_t(pieceRows), size_t(std::max(rows, 0)))
                                                 * rowTexels * size_t(components));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int first = 0; first < rows; first += pieceRows) {
        const int count = std::min(pieceRows, rows - first);
        convert(texels + size_t(first) * rowTexels * size_t(sourceComponents), size_t(count) * rowTexels,
                piece.data());
        uploadFieldRows(format, type, width, firstRow + first, count, piece.data());
    }
}

// Vector texels (R, G, B; NaN where the velocity is missing) as RGBA with
// A = 1 where there is a velocity and 0 where not. Linear filtering then
// mixes A into the share of present texels, and the glyph pass draws an
// arrow only where that share is at least one half. Missing texels get a
// direction of length 0, which turns no neighbour's arrow.
void uploadVectorRows(int width, int firstRow, int rows, const float *texels)
{
    // R in the lowest 10 bits, then G and B, A in the top two.
    uploadConvertedRows<std::uint32_t>(GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 1, 3, width, firstRow, rows, texels,
                                       [](const float *source, size_t count, std::uint32_t *target) {
                                           for (size_t k = 0; k < count; ++k, source += 3) {
                                               const bool missing = std::isnan(source[0]) || std::isnan(source[1])
                                                                 || std::isnan(source[2]);
                                               target[k] = missing ? (toUnorm(0.5f, 1023.0f) | toUnorm(0.5f, 1023.0f) << 10)
                                                                   : (toUnorm(source[0], 1023.0f)
                                                                      | toUnorm(source[1], 1023.0f) << 10
                                                                      | toUnorm(source[2], 1023.0f) << 20 | 3u << 30);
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
void uploadDataRows(int width, int firstRow, int rows, const float *texels)
{
    uploadConvertedRows<std::uint16_t>(GL_RG, GL_UNSIGNED_SHORT, 2, 1, width, firstRow, rows, texels,
                                       [](const float *source, size_t count, std::uint16_t *target) {
                                           for (size_t k = 0; k < count; ++k, target += 2) {
                                               const float value = source[k];
                                               const bool missing = std::isnan(value);
                                               // The shader clamps to 0 ... 1 anyway; clamping first
                                               // keeps R within its 16-bit range.
                                               target[0] = missing ? 0 : std::uint16_t(toUnorm(value, 65535.0f));
                                               target[1] = missing ? 0 : 65535;
                                           }
                                       });
}

// Rows of a band that is built on the CPU and uploaded before the next one:
// about 16 MB of texels, so a large field never needs its whole image in memory.
int bandRows(int width, int components, int height)
{
    const size_t bandFloats = size_t(4) << 20;
    const size_t rowFloats = static_cast<size_t>(width) * static_cast<size_t>(components);
    const size_t rows = std::max<size_t>(1, bandFloats / std::max<size_t>(1, rowFloats));
    return int(std::min<size_t>(rows, static_cast<size_t>(std::max(height, 1))));
}

// Builds the field image band by band into one reused buffer and uploads each
// band through upload(firstRow, rows, texels); with a whole-image destination,
// builds it there and uploads it at once. build(firstRow, rows, texels)
// computes the rows into texels.
template <typename BuildRows, typename UploadRows>
void buildAndUpload(int components, int width, int height, float *wholeImage, bool bound, BuildRows build,
                    UploadRows upload)
{
    if (wholeImage != nullptr) {
        build(0, height, wholeImage);
        if (bound)
            upload(0, height, wholeImage);
        return;
    }
    const int rowsPerBand = bandRows(width, components, height);
    std::vector<float> &band = scratch<float>(static_cast<size_t>(rowsPerBand) * static_cast<size_t>(width)
                                              * static_cast<size_t>(components));
    for (int first = 0; first < height; first += rowsPerBand) {
        const int rows = std::min(rowsPerBand, height - first);
        build(first, rows, band.data());
        if (bound)
            upload(first, rows, band.data());
    }
}

// Progress entries per texture: a tall field must not flood the console.
const int progressSteps = 10;

// The console line that counts the rows of texture number textureNumber; it
// ends in a carriage return, so each entry redraws it. Written at the first
// row and at each row that starts the next tenth of the rows, so no more than
// progressSteps entries whatever the height. None when not shown.
FieldTexels::RowStarted progressLine(int textureNumber, int rows, bool shown = true)
{
    if (!shown)
        return FieldTexels::RowStarted();
    const auto step = [rows](int row) { return int64_t(row) * progressSteps / std::max(rows, 1); };
    return [textureNumber, rows, step](int row) {
        if (row > 0 && step(row) == step(row - 1))
            return;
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
    makeCurrent();
    if (!fitsTextures(*newDataset->getGrid()))
        return false;
    dataset = newDataset;
    meshProbed = dataset && dataset->getReader() && dataset->getReader()->hasMesh();
    shownTimestep = 0;
    positionXSlot = dataset->createPositionChannel(0);
    positionYSlot = dataset->createPositionChannel(1);
    // Nothing of the dataset shown before stays: its lines and what they were made from go.
    lines.newDataset(lineChannels());
    velocityMagnitudeSlot = dataset->hasVelocity() ? dataset->createMagnitudeChannel(0, 1, 2) : -1;
    channelCount = dataset->getNumChannels();

    std::cout << std::endl << "- Generating Data Texture..." << std::endl;
    buildFieldTextures(-1);
    std::cout << "- Data Texture generated." << std::endl << std::endl;
    // A new dataset opens whole and centred (a globe on the centre longitude
    // chosen, if any); the mirrors stay.
    framing.setCentreWorldX(chosenCentreLongitude ? *chosenCentreLongitude
                                                  : 0.5 * (newDataset->getGrid()->getMin().x + newDataset->getGrid()->getMax().x));
    fitView();
    return true;
}

bool FlowWidget::fitsTextures(const GridGeometry &grid) const
{
    // One texel per node: a side beyond GL's largest texture cannot be shown.
    const bool nonPowerOfTwo = TextureCapabilities::nonPowerOfTwo();
    const int width = FieldTexels::textureSize(grid.getDimX(), nonPowerOfTwo);
    const int height = FieldTexels::textureSize(grid.getDimY(), nonPowerOfTwo);
    const int limit = TextureCapabilities::maxTextureSize();
    if (width <= limit && height <= limit)
        return true;
    std::cerr << "+ Cannot show a dataset of " << grid.getDimX() << " x " << grid.getDimY()
              << " nodes: its textures would be " << width << " x " << height
              << " texels, and this OpenGL's texture size limit (GL_MAX_TEXTURE_SIZE) is " << limit
              << " texels per side." << std::endl;
    return false;
}

void FlowWidget::buildFieldTextures(int keptEntry)
{
    if (dataset != nullptr) {
        const FieldTexels field = shownFieldTexels();
        // All channels share the grid, so one size serves every texture.
        setFieldSize(field, TextureCapabilities::nonPowerOfTwo());
        const GridGeometry &grid = field.gridGeometry();
        framing.setWorld(grid.getMin().x, grid.getMax().x, grid.getMin().y, grid.getMax().y);
        framing.setNorthUp(dataset->isNorthUp());
        framing.setPeriodicX(dataset->isPeriodic());
        framing.setTexels(fieldWidth, fieldHeight, textureWidth, textureHeight);
        const int entries = channelCount - Dataset::velocityChannels + (dataset->hasVelocity() ? 1 : 0);
        if (preparedTexels && (preparedTexels->width != fieldWidth || preparedTexels->height != fieldHeight
                               || int(preparedTexels->samples.size()) != entries))
            preparedTexels.reset();
        buildVectorTexture(field);
        // The channel list stays while the dataset does; its textures are
        // built again only when shown.
        const bool listKept = keptEntry >= 0 && keptEntry < dataTextures.size();
        if (listKept) {
            channelTextures.valuesChanged();
        } else {
            discardDataTextures();
            listDataChannels();
            createDataTextures();
        }
        const int shown = listKept ? keptEntry : 0;
        channelTextures.show(shown);
        buildDataTexture(shown, field);
        currentDataTexture = dataTextures[shown];
    }
    preparedTexels.reset();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    refreshProjection();
}

FieldTexels FlowWidget::shownFieldTexels() const
{
    FieldTexels field(*dataset->getGrid());
    field.setGeographic(dataset->isGeographic());
    return field;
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
    // The CPU copy is kept for the tests that ask for it; even without the
    // texture it is rebuilt with the new field size. The lines' texels belong
    // to the old field now.
    const bool bound = bindFieldTexture(GL_TEXTURE_2D, vectorTexture);
    delete[] vectorTexels;
    vectorTexels = nullptr;
    placementField.clear();
    if (texelCopiesKept)
        vectorTexels = new float[texelCount(textureWidth, textureHeight) * 3];
    if (bound)
        allocateFieldImage(vectorTextureFormat, GL_RGBA, textureWidth, textureHeight);
    if (!dataset->hasVelocity()) {
        // No velocity anywhere: every texel is missing, and no arrow is drawn.
        buildAndUpload(3, fieldWidth, fieldHeight, vectorTexels, bound,
                       [&](int, int rows, float *texels) {
                           std::fill(texels, texels + size_t(rows) * size_t(fieldWidth) * 3,
                                     std::numeric_limits<float>::quiet_NaN());
                       },
                       [&](int firstRow, int rows, const float *texels) {
                           uploadVectorRows(fieldWidth, firstRow, rows, texels);
                       });
        if (bound)
            reportUploadError();
        return;
    }
    if (preparedTexels) {
        const std::vector<float> &prepared = preparedTexels->vectorTexels;
        if (vectorTexels != nullptr)
            std::copy(prepared.begin(), prepared.end(), vectorTexels);
        if (bound) {
            uploadVectorRows(fieldWidth, 0, fieldHeight, prepared.data());
            reportUploadError();
        }
        return;
    }
    const DataChannel &velocityX = *dataset->getChannel(0);
    const DataChannel &velocityY = *dataset->getChannel(1);
    const FieldTexels::RowStarted progress = progressLine(1, fieldHeight, textureProgressShown);
    buildAndUpload(3, fieldWidth, fieldHeight, vectorTexels, bound,
                   [&](int firstRow, int rows, float *texels) {
                       field.computeVectorRows(velocityX, velocityY, firstRow, rows, texels, progress);
                   },
                   [&](int firstRow, int rows, const float *texels) {
                       uploadVectorRows(fieldWidth, firstRow, rows, texels);
                   });
    if (bound)
        reportUploadError();
}

const float *FlowWidget::placementTexels()
{
    if (dataset == nullptr || !dataset->hasVelocity())
        return nullptr;
    if (placementField.empty()) {
        const FieldTexels &field = shownFieldTexels();
        resizeLargeArray(placementField, static_cast<size_t>(field.width()) * static_cast<size_t>(field.height()) * 3);
        field.computeVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), placementField.data());
    }
    return placementField.data();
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

bool FlowWidget::texelCopiesKept = false;

void FlowWidget::listDataChannels()
{
    const ChannelList list = ChannelList::of(*dataset, velocityMagnitudeSlot);
    channelSlots = list.slotNumbers;
    channelNameList = list.names;
}

void FlowWidget::createDataTextures()
{
    for (int entry = 0; entry < channelSlots.size(); ++entry) {
        dataTextures.append(generateTextureName());
        if (texelCopiesKept)
            dataTexels.append(nullptr);
    }
    channelTextures.reset(channelSlots.size());
}

void FlowWidget::buildDataTexture(int entry, const FieldTexels &field)
{
    if (!bindFieldTexture(GL_TEXTURE_2D, dataTextures[entry]))
        return;
    const bool firstBuild = channelTextures.neverBuilt(entry);
    float *copy = nullptr;
    // The copies exist for lists made while they were asked for.
    if (texelCopiesKept && entry < dataTexels.size()) {
        if (dataTexels[entry] == nullptr)
            dataTexels[entry] = new float[texelCount(textureWidth, textureHeight)];
        copy = dataTexels[entry];
    }
    // Later builds write into the image the first one allocated: the field's
    // size stays with the dataset.
    if (firstBuild)
        allocateFieldImage(GL_RG16, GL_RG, textureWidth, textureHeight);
    channelTextures.built(entry);
    const DataChannel &channel = *dataset->getChannel(channelSlots[entry]);
    if (!channel.holdsValues()) {
        // Its values could not be read (the error line said so): no data.
        buildAndUpload(1, fieldWidth, fieldHeight, copy, true,
                       [&](int, int rows, float *texels) {
                           std::fill(texels, texels + size_t(rows) * size_t(fieldWidth),
                                     std::numeric_limits<float>::quiet_NaN());
                       },
                       [&](int firstRow, int rows, const float *texels) {
                           uploadDataRows(fieldWidth, firstRow, rows, texels);
                       });
        reportUploadError();
        return;
    }
    if (preparedTexels && !preparedTexels->samples[size_t(entry)].empty()) {
        // Samples from the worker, normalised with the range the channel has now.
        std::vector<float> &texels = preparedTexels->samples[size_t(entry)];
        FieldTexels::normaliseTexels(channel.getMin(), channel.getMax(), texels.data(), texels.size());
        if (copy != nullptr)
            std::copy(texels.begin(), texels.end(), copy);
        uploadDataRows(fieldWidth, 0, fieldHeight, texels.data());
        reportUploadError();
        return;
    }
    const FieldTexels::RowStarted progress = progressLine(entry + 2, fieldHeight, textureProgressShown && firstBuild);
    buildAndUpload(1, fieldWidth, fieldHeight, copy, true,
                   [&](int firstRow, int rows, float *texels) {
                       field.computeDataRows(channel, firstRow, rows, texels, progress);
                   },
                   [&](int firstRow, int rows, const float *texels) {
                       uploadDataRows(fieldWidth, firstRow, rows, texels);
                   });
    reportUploadError();
}

void FlowWidget::useTimestepTexels(const std::shared_ptr<TimestepPreparation> &prepared)
{
    preparedTexels = std::dynamic_pointer_cast<TimestepTexels>(prepared);
}

void FlowWidget::setCurrentChannelTexture(int val)
{
    // The selector reports -1 while it is emptied for a reload: keep the
    // texture shown until a valid entry is chosen.
    if (val < 0 || val >= dataTextures.size())
        return;
    if (hasDataset())
        emit channelChosen(channelSlots[val]);
    if (!channelTextures.isCurrent(val) && hasDataset()) {
        // A channel not shown before is read now, for the timestep shown.
        const int slot = channelSlots[val];
        if (!dataset->holdsValues(slot))
            dataset->readChannel(slot, shownTimestep);
        makeCurrent();
        buildDataTexture(val, shownFieldTexels());
    }
    channelTextures.show(val);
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
