#pragma once

#include <QGroupBox>
#include <QLabel>
#include <memory>

#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "dialogs/common/ParameterTable.h"
#include "dialogs/common/PreviewDialogBase.h"

// A preview dialog made from its design: the controls of its parameter table,
// the picture before and after the operation, OK and Cancel. A concrete dialog
// is a design and, where it has them, named accessors and special controls:
//
//   class winBlur : public ParameterDialog<imaging::operations::Blur> {
//   public:
//       winBlur() : ParameterDialog(design()) {}
//       static const PreviewDialogDesign<Params>& design();
//   };
//
// The preview is the operation's apply() on the reduced copy, with the values
// the table marks as scaling multiplied by the reduction, or, for an operation
// that no reduced copy previews truly, apply() on the whole picture reduced as
// the left canvas is (PreviewWork::WholePicture); the command applies the same
// function to the whole picture with the values handed back. A design without
// canvases makes a plain parameter dialog: no picture, no preview.
template <class ParamsT>
class ParameterDialog : public PreviewDialogBase {
public:
    using Params = ParamsT;

    explicit ParameterDialog(const PreviewDialogDesign<Params>& design)
        : PreviewDialogBase(design.size), design_(design) {
        if (!design.after.isEmpty()) createCanvases(design.before, design.after);
        std::vector<ControlDesign> controls;
        for (const ParameterRow<Params>& row : design.rows) controls.push_back(row.control);
        std::vector<GroupBoxDesign> groups = design.moreGroups;
        if (design.group) groups.insert(groups.begin(), *design.group);
        table_ = std::make_unique<ControlTable>(*this, groups, std::move(controls),
                                                [this](int row) { controlEdited(row); });
        for (const LabelDesign& label : design.labels) createLabel(label);
        createButtons(design.cancelPlace, design.okPlace);
        if (Canvas2()) Canvas2()->setShownWhole(design.previewShownWhole);
        if (design.copySize) setCopySize(design.copySize);
    }

    void Event_Opening() {
        setWindowTitle(hostTitle() + design_.titleSuffix);
        if (design_.opening == Opening::AtStoredValues) {
            const Params& stored = parameterStore().template get<Params>();
            for (int i = 0; i < table_->size(); ++i)
                table_->setValue(i, design_.rows[size_t(i)].read(stored));
        }
        SetPicture(hostPicture());
        if (design_.handBack != HandBack::AtOk) writeParameters();
    }

    // The values the controls show, over those stored (members no row shows
    // keep their stored values).
    Params currentParameters() const {
        Params params = parameterStore().template get<Params>();
        for (int i = 0; i < table_->size(); ++i)
            design_.rows[size_t(i)].write(params, table_->value(i));
        return params;
    }

    // The same values as the preview uses them on the reduced copy.
    Params previewParameters() const {
        Params params = currentParameters();
        for (const ParameterRow<Params>& row : design_.rows)
            if (row.scalesWithPreview) {
                const double offset = row.control.shownOffset;
                row.write(params, (row.read(params) - offset) * previewScale() + offset);
            }
        return params;
    }

    // What the preview of `reduced` is with `params`.
    static QImage previewOf(const PreviewDialogDesign<Params>& design, const QImage& reduced,
                            const Params& params) {
        if (design.preview) return design.preview(reduced, params);
        return apply(reduced, params);
    }

    const ControlTable& controls() const { return *table_; }
    const QImage& previewSource() const { return m_PictureSource; }

protected:
    template <class Control>
    Control* control(const QString& name) const {
        return static_cast<Control*>(table_->control(name));
    }
    QLabel* caption(const QString& name) const { return table_->caption(name); }
    QGroupBox* group() const { return table_->group(); }
    QGroupBox* group(const QString& name) const { return table_->group(name); }
    ControlTable& table() { return *table_; }

    // The user changed the control of row `row`: the preview follows.
    virtual void controlEdited(int /*row*/) { Modify(); }

    bool okAllowed() override {
        if (!design_.refusal) return true;
        const QString message = design_.refusal(currentParameters());
        if (message.isEmpty()) return true;
        ui().showMessage(message);
        return false;
    }

    void Modify() override {
        if (m_PictureSource.isNull()) return;
        if (design_.handBack == HandBack::AtOpeningEveryPreviewAndOk) writeParameters();
        // The copy and the design outlive this call; the design is static.
        const PreviewDialogDesign<Params>* design = &design_;
        if (design_.work == PreviewWork::WholePicture) {
            scheduleWholePicturePreview(
                [design, params = currentParameters()](const QImage& whole) {
                    return previewOf(*design, whole, params);
                });
            return;
        }
        const Params params = previewParameters();
        if (design_.work == PreviewWork::Immediate) {
            try {
                showPreview(previewOf(design_, m_PictureSource, params));
            } catch (...) {
                previewFailed(std::current_exception());
            }
            return;
        }
        schedulePreview([design, source = m_PictureSource, params] {
            return previewOf(*design, source, params);
        });
    }

    void writeParameters() override {
        Params& stored = parameterStore().template get<Params>();
        for (int i = 0; i < table_->size(); ++i)
            design_.rows[size_t(i)].write(stored, table_->value(i));
    }

private:
    const PreviewDialogDesign<Params>& design_;
    std::unique_ptr<ControlTable> table_;
};
