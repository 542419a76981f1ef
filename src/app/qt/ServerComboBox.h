#pragma once

#include <QComboBox>
#include <string>
#include <vector>

namespace zv {

// The editable server box: each time it drops down it asks for its list, which the window
// fills; the text typed in the box stays.
class ServerComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit ServerComboBox(QWidget* parent);

  void showPopup() override;
  // The list; while `searching`, a last entry that says so and cannot be chosen. A list open
  // takes the size of the new one.
  void ShowList(const std::vector<std::string>& names, bool searching);

 signals:
  void droppingDown();
};

}  // namespace zv
