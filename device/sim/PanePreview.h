// `ondaline-sim pane PATH`: a preference pane drawn as the Settings app shows it, without a phone
// and without running the pane's code, the way a developer checks a specifier file.
//
// PATH is a specifier file or a bundle folder (whose specifier file is found from its Info.plist,
// see platform/preferences/SpecifierFile.h). The pane is shown by the preference framework's own
// list controller in a fresh, temporary device root, so every cell shows its "default"; the root
// is removed afterwards. The picture is the screen's width and as tall as the screen or, when the
// list is longer, as the whole list, so that every cell is in it. What the framework logged about
// the file (an unknown cell type, an item that is not a dictionary) is printed on the standard
// error, one line each.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct PanePreviewOptions {
    std::string path;
    std::string out;            // the PNG; "pane.png" when neither it nor the dump is asked for
    std::string dump;           // the JSON description of the cells, when given
    std::vector<double> screen; // W H [SCALE]; 320 568 2 when empty
};

// Exit status: 0 drawn, 1 when a temporary device root or an output file cannot be made, 2 when
// PATH is not a specifier file or bundle folder or the screen is not a size.
int runPanePreview(const PanePreviewOptions& options);

} // namespace sim
