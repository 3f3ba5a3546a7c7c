/// The design-data dialog of a money-valued service: its reference amount
/// of money.
#ifndef UI_EDITORS_DIALOGS_CAPACITY_MONEY_SERVICE_H
#define UI_EDITORS_DIALOGS_CAPACITY_MONEY_SERVICE_H

#include "ui/editors/dialogs/capacity_dialog_base.h"

class QLabel;

namespace lirvo {

class TMoneyService;

/// "Monetäre Dienstleistung": the service's capacity ("Bezugsgrösse") in
/// the currency. OK refuses an amount that is not above 0 (every figure of
/// the service is per unit of it) and otherwise stores it.
class TDlgCapacityMoneyService : public TDlgCapacityBase {
  Q_OBJECT

 public:
  explicit TDlgCapacityMoneyService(TMoneyService& process, QWidget* parent = nullptr);

  /// The service; nullptr once it is gone. Borrowed.
  TMoneyService* MoneyService() const;

  QLabel* lblCapacity;
  TQ6CustomEntryField* efCapacity;

 protected:
  void SetData() override;
  bool CheckData() override;
  void GetData(TRealProzess& process) override;
};

}  // namespace lirvo

#endif
