// "画像結合": two page images joined into one PNG file. The user places the
// second image to the right of, to the left of, above or below the first,
// turns either by quarter turns, and sees both images and the merged one in
// previews; OK writes the merged image at full size with the caller's
// margin.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "document/image_merge.h"  // for MergeSide, MergePositionCode

namespace varnel {

class CDlgMergeImage : public QDialog {
public:
    explicit CDlgMergeImage(QWidget* parent = nullptr);
    ~CDlgMergeImage() override;
    CDlgMergeImage(const CDlgMergeImage&) = delete;
    CDlgMergeImage& operator=(const CDlgMergeImage&) = delete;

    // Before the dialog runs: the two image files, the PNG file to write and
    // the white border of the merged image (pixels).
    void SetImageFiles(const std::string& first, const std::string& second);
    void SetOutputFile(const std::string& path) { m_output = path; }
    void SetMargin(int pixels) { m_margin = pixels; }
    // Reads both images for the previews. False when one cannot be read;
    // failedFile then names it and the dialog must not run.
    bool LoadImages(std::string& failedFile);

    // After the dialog: where the second image went (kMergeCancelled after
    // Cancel) and how far each image was turned clockwise (0, 90, 180, 270).
    int positionCode() const { return m_positionCode; }
    int firstRotation() const { return m_rotation[0]; }
    int secondRotation() const { return m_rotation[1]; }

    document::MergeSide side() const { return m_side; }
    // The radio buttons' and turn buttons' work (image 0 or 1).
    void chooseSide(document::MergeSide side);
    void turnImage(int image);
    // The merged preview as shown (24-bit, no margin).
    const QImage& mergedPreview() const;

    // OK writes the merged file (under a wait cursor); a failure is said and
    // the dialog stays open. Cancel writes nothing.
    void accept() override;
    void reject() override;

private:
    struct Private;
    void compose();

    std::unique_ptr<Private> d;
    std::string m_files[2];
    std::string m_output;
    int m_margin = 0;
    int m_rotation[2] = {0, 0};
    document::MergeSide m_side = document::MergeSide::kRight;
    int m_positionCode = document::kMergeCancelled;
};

}  // namespace varnel
