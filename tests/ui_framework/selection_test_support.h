// A small project for the object selection controls: products, processes,
// categories, references and owners of the kinds the filter predicates tell
// apart, each with a name that says what it is.
#ifndef TESTS_UI_FRAMEWORK_SELECTION_TEST_SUPPORT_H
#define TESTS_UI_FRAMEWORK_SELECTION_TEST_SUPPORT_H

#include "core/owners.h"
#include "processes/pipeline.h"
#include "project/project_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/framework/controls/object_list_model.h"

#include <QStringList>

#include <memory>

namespace lirvo::selectiontest {

using projtest::AddTo;
using projtest::TestGUID;

/// The project's objects, borrowed from its collections.
struct TSelectionProject {
  // The seven products are each of a different class, so a filter on the class of a product can be
  // checked against one hit and six misses.
  TImmateriellerET* Strom;
  TNichtBrennstoff* Zement;
  TFBrennstoff* Kohle;
  TGas* Leichtgas;  ///< an energy carrier of specific weight 0
  TMaterial* Kies;
  TRessource* Erz;
  // Its display name is "Feinstaub", not the name of the field.
  TAirEmission* Staub;
  TProzess* Kraftwerk;  ///< makes Strom
  // Makes Zement.
  TProzess* Zementwerk;
  // Makes Kies.
  TProzess* Kiesgrube;
  TProzess* Zeche;  ///< makes Kohle
  TPipeline* Leitung;
  TProzess* Leer;  ///< without output
  TCategory* Energie;  ///< products: immaterial carriers
  TCategory* Stoffe;   ///< products: materials
  TCategory* Leitungen;  ///< processes: pipelines
  TCategory* Anlagen;    ///< processes, no kind
  TReference* Handbuch;
  TReference* Vorprojekt;  ///< names a project
  TQ6Owner* Autorin;       ///< owner
  TQ6Owner* Pruefer;       ///< reviewer
  TQ6Owner* Beides;        ///< owner and reviewer
  TQ6Owner* Gast;          ///< neither
};

// Replaces the current project and the owner list of the session, then fills both. The pointers
// returned own nothing: those to project objects end with this project, those to owners with this
// owner list.
inline TSelectionProject MakeSelectionProject() {
  (void)SetCurrentProject(TProject::CreateEmpty());
  // Value initialisation starts each pointer at null, so a field left unset below would not hold a
  // stray address.
  TSelectionProject p{};
  using S = TCollectionSlot;
  // Product GUID numbers 1 to 7 are taken here. A test that adds products needs others, as the
  // selection list tests do with 20 to 22.
  p.Strom = &AddTo<TImmateriellerET>(S::Products, "Strom", TestGUID(0x50524F44, 1));
  p.Zement = &AddTo<TNichtBrennstoff>(S::Products, "Zement", TestGUID(0x50524F44, 2));
  p.Kohle = &AddTo<TFBrennstoff>(S::Products, "Kohle", TestGUID(0x50524F44, 3));
  p.Kohle->SetSpecWeight(90000);
  p.Leichtgas = &AddTo<TGas>(S::Products, "Leichtgas", TestGUID(0x50524F44, 4));
  p.Leichtgas->SetSpecWeight(0);
  p.Kies = &AddTo<TMaterial>(S::Products, "Kies", TestGUID(0x50524F44, 5));
  p.Erz = &AddTo<TRessource>(S::Products, "Erz", TestGUID(0x50524F44, 6));
  p.Staub = &AddTo<TAirEmission>(S::Products, "Feinstaub", TestGUID(0x50524F44, 7));

  p.Kraftwerk = &AddTo<TProzess>(S::Processes, "Kraftwerk", TestGUID(0x50524F43, 1));
  // An output is given as a pointer to a finished product, which is why the products are built
  // before the processes.
  p.Kraftwerk->SetErzeugnis(p.Strom);
  p.Zementwerk = &AddTo<TProzess>(S::Processes, "Zementwerk", TestGUID(0x50524F43, 2));
  p.Zementwerk->SetErzeugnis(p.Zement);
  p.Kiesgrube = &AddTo<TProzess>(S::Processes, "Kiesgrube", TestGUID(0x50524F43, 3));
  p.Kiesgrube->SetErzeugnis(p.Kies);
  p.Zeche = &AddTo<TProzess>(S::Processes, "Zeche", TestGUID(0x50524F43, 4));
  p.Zeche->SetErzeugnis(p.Kohle);
  p.Leitung = &AddTo<TPipeline>(S::Processes, "Leitung", TestGUID(0x50524F43, 5));
  p.Leer = &AddTo<TProzess>(S::Processes, "Leer", TestGUID(0x50524F43, 6));

  p.Energie = &AddTo<TCategory>(S::Categories, "Energie", TestGUID(0x43415447, 1));
  p.Energie->SetGeneralOC(TCategoryOC::OCProduct);
  p.Energie->SetSelectable(4, true);  // immaterial energy carriers
  p.Stoffe = &AddTo<TCategory>(S::Categories, "Stoffe", TestGUID(0x43415447, 2));
  p.Stoffe->SetGeneralOC(TCategoryOC::OCProduct);
  p.Stoffe->SetSelectable(8, true);  // materials
  p.Leitungen = &AddTo<TCategory>(S::Categories, "Leitungen", TestGUID(0x43415447, 3));
  p.Leitungen->SetGeneralOC(TCategoryOC::OCProcess);
  p.Leitungen->SetSelectable(10, true);  // pipelines
  p.Anlagen = &AddTo<TCategory>(S::Categories, "Anlagen", TestGUID(0x43415447, 4));
  p.Anlagen->SetGeneralOC(TCategoryOC::OCProcess);

  p.Handbuch = &AddTo<TReference>(S::References, "Handbuch", TestGUID(0x52454645, 1));
  p.Handbuch->SetRefType(TRefType::rtText);
  p.Vorprojekt = &AddTo<TReference>(S::References, "Vorprojekt", TestGUID(0x52454645, 2));
  p.Vorprojekt->SetRefType(TRefType::rtProject);

  (void)SetOwnerList(std::make_unique<TQ6Ownerlist>());
  // The addresses of the owners are kept while more are added, so the list must not move its
  // entries when it grows.
  TQ6Ownerlist& owners = *OwnerList();
  p.Autorin = &owners.AddOwner(TestGUID(0x4F574E52, 1), NullGUID, "Autorin", "");
  p.Autorin->SetIsOwner(true);
  p.Pruefer = &owners.AddOwner(TestGUID(0x4F574E52, 2), NullGUID, "Pruefer", "");
  p.Pruefer->SetIsReviewer(true);
  p.Beides = &owners.AddOwner(TestGUID(0x4F574E52, 3), NullGUID, "Beides", "");
  p.Beides->SetIsOwner(true);
  p.Beides->SetIsReviewer(true);
  // Neither flag is set, so Gast stands for the fourth combination only as long as a new owner
  // starts with both off.
  p.Gast = &owners.AddOwner(TestGUID(0x4F574E52, 4), NullGUID, "Gast", "");
  // Drops what the headless user interface gathered during the set-up, so a test sees only its own
  // messages.
  projtest::Headless().Clear();
  return p;
}

/// The display texts of a model's rows, in order.
inline QStringList RowTexts(const QAbstractItemModel& model) {
  // Reads column 0 of the top level. A row without display data gives an empty string and still
  // counts, so positions in the list match the model's rows.
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row) texts << model.index(row, 0).data().toString();
  return texts;
}

}  // namespace lirvo::selectiontest

#endif
