#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace platform {

class DataGrid;

// The grid's find dialog (Ctrl+F): a text, the column to look in (or all),
// case, whole field and direction; "Buscar siguiente" moves the grid to the
// next cell that matches.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(DataGrid* grid);

    // Lists the grid's visible columns again and selects the text.
    void prepare();
    void findNext();

private:
    DataGrid* grid_;
    QLineEdit* text_;
    QComboBox* column_;
    QCheckBox* matchCase_;
    QCheckBox* wholeField_;
    QRadioButton* down_;
    QRadioButton* up_;
};

} // namespace platform
