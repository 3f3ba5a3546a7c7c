/// The 16-bit class tags written in front of every object and collection in the
/// binary files, as named constants, and the tables of the classes the program
/// registers at start-up.
#ifndef CORE_CLASS_TAGS_H
#define CORE_CLASS_TAGS_H

#include <array>
#include <cstdint>
#include <string_view>

namespace lirvo {

/// Tag 0 stands for "no object" in every file and blob.
inline constexpr std::int16_t kTagNone = 0;
/// The smallest tag; messages about unknown tags print the tag minus this.
inline constexpr std::int16_t kTagBase = 21068;

// Collection classes.
inline constexpr std::int16_t kTagTLirvoCollection = 21069;
inline constexpr std::int16_t kTagTScenarioCollection = 21090;
inline constexpr std::int16_t kTagTProductCollection = 21099;
inline constexpr std::int16_t kTagTProcessCollection = 21129;
inline constexpr std::int16_t kTagTStandardCollection = 21169;
inline constexpr std::int16_t kTagTCategoryCollection = 21173;
inline constexpr std::int16_t kTagTReferenceCollection = 21177;
inline constexpr std::int16_t kTagTRegulationCollection = 21182;
inline constexpr std::int16_t kTagTGHGCollection = 21183;
inline constexpr std::int16_t kTagTCostCollection = 21185;
inline constexpr std::int16_t kTagTExternalitiesCollection = 21187;
inline constexpr std::int16_t kTagTSourceCollection = 21207;
inline constexpr std::int16_t kTagTQ6Ownerlist = 21209;

// Object classes.
inline constexpr std::int16_t kTagTLirvoObject = 21068;
inline constexpr std::int16_t kTagTProdukt = 21098;
inline constexpr std::int16_t kTagTEnergietraeger = 21100;
inline constexpr std::int16_t kTagTBrennstoff = 21101;
inline constexpr std::int16_t kTagTGas = 21102;
inline constexpr std::int16_t kTagTFBrennstoff = 21103;
inline constexpr std::int16_t kTagTMaterial = 21105;
inline constexpr std::int16_t kTagTAirEmission = 21106;
inline constexpr std::int16_t kTagTReststoff = 21107;
inline constexpr std::int16_t kTagTImmateriellerET = 21108;
inline constexpr std::int16_t kTagTMateriellerET = 21109;
inline constexpr std::int16_t kTagTNichtBrennstoff = 21110;
inline constexpr std::int16_t kTagTRessource = 21113;
inline constexpr std::int16_t kTagTProzess = 21138;
inline constexpr std::int16_t kTagTRealProzess = 21139;
inline constexpr std::int16_t kTagTUmwandlung = 21140;
inline constexpr std::int16_t kTagTEUmwandlung = 21141;
inline constexpr std::int16_t kTagTVerbrennung = 21142;
inline constexpr std::int16_t kTagTPUmwandlung = 21143;
inline constexpr std::int16_t kTagTPEGewinnung = 21144;
inline constexpr std::int16_t kTagTPPGewinnung = 21145;
inline constexpr std::int16_t kTagTTransport = 21147;
inline constexpr std::int16_t kTagTImmatTransport = 21148;
inline constexpr std::int16_t kTagTMatTransport = 21149;
inline constexpr std::int16_t kTagTPipeline = 21150;
inline constexpr std::int16_t kTagTVerkehrsmittel = 21151;
inline constexpr std::int16_t kTagTPersonenVerkehr = 21152;
inline constexpr std::int16_t kTagTGueterVerkehr = 21153;
inline constexpr std::int16_t kTagTEDispatcher = 21155;
inline constexpr std::int16_t kTagTPDispatcher = 21156;
inline constexpr std::int16_t kTagTVDispatcher = 21157;
inline constexpr std::int16_t kTagTGewinnung = 21162;
inline constexpr std::int16_t kTagTStandard = 21168;
inline constexpr std::int16_t kTagTFilter = 21170;
inline constexpr std::int16_t kTagTCategory = 21172;
inline constexpr std::int16_t kTagTReference = 21176;
inline constexpr std::int16_t kTagTEMScenario = 21178;
inline constexpr std::int16_t kTagTEMScenarioOption = 21179;
inline constexpr std::int16_t kTagTRule = 21180;
inline constexpr std::int16_t kTagTRegulation = 21181;
inline constexpr std::int16_t kTagTGHGFactor = 21184;
inline constexpr std::int16_t kTagTCostFactor = 21186;
inline constexpr std::int16_t kTagTExternalities = 21188;
inline constexpr std::int16_t kTagTLirvoScenario = 21189;
inline constexpr std::int16_t kTagTLirvoScenarioOption = 21190;
inline constexpr std::int16_t kTagTFuelMixer = 21192;
inline constexpr std::int16_t kTagTQ6Location = 21195;
inline constexpr std::int16_t kTagTResidualHandler = 21198;
inline constexpr std::int16_t kTagTMoneyService = 21199;
inline constexpr std::int16_t kTagTQ6Snap = 21202;
inline constexpr std::int16_t kTagTSewage = 21203;
inline constexpr std::int16_t kTagTQ6Nace = 21206;
inline constexpr std::int16_t kTagTQ6Source = 21208;
inline constexpr std::int16_t kTagTQ6Owner = 21210;
inline constexpr std::int16_t kTagTSolidFuelMix = 21211;
inline constexpr std::int16_t kTagTGasFuelMix = 21212;
inline constexpr std::int16_t kTagTQ6CHPProcess = 21213;
inline constexpr std::int16_t kTagTQ6Service = 21214;

// Classes that are never registered but answer a tag: their own, or one they
// inherit (an object read back under an inherited tag is the registered class).
inline constexpr std::int16_t kTagTBilanzProdukt = 21112;
inline constexpr std::int16_t kTagTEmission = 21112;
inline constexpr std::int16_t kTagTDispatcher = kTagTProzess;
inline constexpr std::int16_t kTagTQ6BasicService = kTagTUmwandlung;
inline constexpr std::int16_t kTagTScenario = kTagTLirvoObject;
inline constexpr std::int16_t kTagTScenarioOption = kTagTLirvoObject;
inline constexpr std::int16_t kTagTQ6Factor = kTagTLirvoObject;
inline constexpr std::int16_t kTagTFactorCollection = kTagTLirvoCollection;

/// One class the program registers: its tag and class name.
struct TClassTag {
  std::int16_t Tag;
  std::string_view ClassName;
};

/// Every collection class the program registers, in the order of start-up.
inline constexpr std::array<TClassTag, 13> kRegisteredCollectionClasses{{
    {kTagTLirvoCollection, "TLirvoCollection"},
    {kTagTReferenceCollection, "TReferenceCollection"},
    {kTagTRegulationCollection, "TRegulationCollection"},
    {kTagTStandardCollection, "TStandardCollection"},
    {kTagTCostCollection, "TCostCollection"},
    {kTagTGHGCollection, "TGHGCollection"},
    {kTagTExternalitiesCollection, "TExternalitiesCollection"},
    {kTagTCategoryCollection, "TCategoryCollection"},
    {kTagTProductCollection, "TProductCollection"},
    {kTagTProcessCollection, "TProcessCollection"},
    {kTagTScenarioCollection, "TScenarioCollection"},
    {kTagTSourceCollection, "TSourceCollection"},
    {kTagTQ6Ownerlist, "TQ6Ownerlist"},
}};

/// Every object class the program registers, in the order of start-up.
inline constexpr std::array<TClassTag, 58> kRegisteredObjectClasses{{
    {kTagTLirvoObject, "TLirvoObject"},
    {kTagTQ6Location, "TQ6Location"},
    {kTagTQ6Snap, "TQ6Snap"},
    {kTagTQ6Nace, "TQ6Nace"},
    {kTagTEMScenarioOption, "TEMScenarioOption"},
    {kTagTLirvoScenarioOption, "TLirvoScenarioOption"},
    {kTagTEMScenario, "TEMScenario"},
    {kTagTLirvoScenario, "TLirvoScenario"},
    {kTagTMoneyService, "TMoneyService"},
    {kTagTQ6Service, "TQ6Service"},
    {kTagTResidualHandler, "TResidualHandler"},
    {kTagTQ6Source, "TQ6Source"},
    {kTagTReference, "TReference"},
    {kTagTVerkehrsmittel, "TVerkehrsmittel"},
    {kTagTPersonenVerkehr, "TPersonenVerkehr"},
    {kTagTGueterVerkehr, "TGueterVerkehr"},
    {kTagTSolidFuelMix, "TSolidFuelMix"},
    {kTagTGasFuelMix, "TGasFuelMix"},
    {kTagTEDispatcher, "TEDispatcher"},
    {kTagTPDispatcher, "TPDispatcher"},
    {kTagTVDispatcher, "TVDispatcher"},
    {kTagTFuelMixer, "TFuelMixer"},
    {kTagTFilter, "TFilter"},
    {kTagTVerbrennung, "TVerbrennung"},
    {kTagTRule, "TRule"},
    {kTagTRegulation, "TRegulation"},
    {kTagTStandard, "TStandard"},
    {kTagTCostFactor, "TCostFactor"},
    {kTagTGHGFactor, "TGHGFactor"},
    {kTagTExternalities, "TExternalities"},
    {kTagTProzess, "TProzess"},
    {kTagTRealProzess, "TRealProzess"},
    {kTagTUmwandlung, "TUmwandlung"},
    {kTagTEUmwandlung, "TEUmwandlung"},
    {kTagTPUmwandlung, "TPUmwandlung"},
    {kTagTTransport, "TTransport"},
    {kTagTImmatTransport, "TImmatTransport"},
    {kTagTMatTransport, "TMatTransport"},
    {kTagTPipeline, "TPipeline"},
    {kTagTGewinnung, "TGewinnung"},
    {kTagTPEGewinnung, "TPEGewinnung"},
    {kTagTPPGewinnung, "TPPGewinnung"},
    {kTagTProdukt, "TProdukt"},
    {kTagTRessource, "TRessource"},
    {kTagTMaterial, "TMaterial"},
    {kTagTAirEmission, "TAirEmission"},
    {kTagTReststoff, "TReststoff"},
    {kTagTSewage, "TSewage"},
    {kTagTEnergietraeger, "TEnergietraeger"},
    {kTagTMateriellerET, "TMateriellerET"},
    {kTagTImmateriellerET, "TImmateriellerET"},
    {kTagTNichtBrennstoff, "TNichtBrennstoff"},
    {kTagTBrennstoff, "TBrennstoff"},
    {kTagTFBrennstoff, "TFBrennstoff"},
    {kTagTGas, "TGas"},
    {kTagTQ6CHPProcess, "TQ6CHPProcess"},
    {kTagTCategory, "TCategory"},
    {kTagTQ6Owner, "TQ6Owner"},
}};

}  // namespace lirvo

/// Declares a class's own name: the static kClassName and the virtual
/// ClassName(). Put it first in the class body; it leaves the access public.
/// A class without it answers its parent's name.
#define LIRVO_CLASS_NAME(name)                                           \
 public:                                                                 \
  static constexpr std::string_view kClassName = #name;                  \
  std::string_view ClassName() const override { return kClassName; }

/// Declares a class's own tag: the static kRegID (used by the registration
/// templates) and the virtual RegID(). It leaves the access public. A class
/// without it inherits its parent's tag.
#define LIRVO_CLASS_TAG(tag)                                             \
 public:                                                                 \
  static constexpr std::int16_t kRegID = (tag);                          \
  std::int16_t RegID() const override { return kRegID; }

#endif
