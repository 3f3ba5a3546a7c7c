/// The program-wide glyphs of the model objects (scenarios, transports,
/// sources, owners, the reference types, the expand and collapse links, the
/// factor sets), known by their fixed numbers, and pictures of the model
/// turned into images.
#ifndef UI_FRAMEWORK_CONTROLS_GLYPHS_H
#define UI_FRAMEWORK_CONTROLS_GLYPHS_H

#include <QImage>
#include <QString>

#include <filesystem>

namespace lirvo {

class TBitmap;

/// The glyph numbers and what they stand for.
namespace glyph {
inline constexpr int kEnergyScenario = 1;
inline constexpr int kEnergyScenarioTimeTable = 2;
inline constexpr int kGenericScenario = 3;
inline constexpr int kFreightTransport = 4;
inline constexpr int kPassengerTransport = 5;
inline constexpr int kDataSource = 6;
inline constexpr int kProducts = 7;
inline constexpr int kProcesses = 8;
inline constexpr int kScenarios = 9;
inline constexpr int kGroups = 10;
inline constexpr int kOwner = 11;
inline constexpr int kFirstRefType = 12;  ///< 12 to 23: the reference types in their order
inline constexpr int kLastRefType = 23;
inline constexpr int kReferences = 13;  ///< the list image of references (a reference type's glyph)
inline constexpr int kPlus = 24;        ///< expand link of HTML views
inline constexpr int kMinus = 25;       ///< collapse link
inline constexpr int kFactorSetSelected = 26;
inline constexpr int kFactorSetUnselected = 27;
/// 28 to 42: the kinds of process, for a process whose category brings no picture.
inline constexpr int kExtraction = 28;
inline constexpr int kCombustion = 29;
inline constexpr int kCHP = 30;
inline constexpr int kEnergyConversion = 31;
inline constexpr int kMaterialConversion = 32;
inline constexpr int kConversion = 33;
inline constexpr int kFlueGasStage = 34;
inline constexpr int kTransport = 35;
inline constexpr int kPipeline = 36;
inline constexpr int kVehicle = 37;
inline constexpr int kMixer = 38;
inline constexpr int kFuelMixer = 39;
inline constexpr int kResidualHandler = 40;
inline constexpr int kService = 41;
inline constexpr int kProcess = 42;
}  // namespace glyph

/// The glyph with `number` (24 × 24 pixels, transparent around its figure;
/// the expand and collapse links 9 × 9, to sit in a line of text); a null
/// image for a number without glyph. The images are made once and shared.
QImage GlyphFor(int number);

/// The glyph an HTML page names: "plus.bmp", "minus.bmp", or a reference
/// type's display name followed by ".bmp" (case-insensitive); a null image
/// for any other name.
QImage GlyphForHtmlName(const QString& name);

/// Writes the glyph with `number` as a BMP file (the HTML export's list
/// images). Raises EQ6Error naming the file when it cannot be written, and
/// EQ6InternalError for a number without glyph.
void SaveResourceBitmapToFile(int number, const std::filesystem::path& file);

/// A picture of the model as an image; a null image when Qt cannot decode it.
QImage ImageOf(const TBitmap& bitmap);

}  // namespace lirvo

#endif
