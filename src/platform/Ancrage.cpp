#include "platform/Ancrage.h"

namespace qm::platform {
namespace {

// The places are signed 16-bit: a sum that does not fit is cut to its low 16 bits.
qint16 cut16(qint64 value) {
    return static_cast<qint16>(value);
}

} // namespace

std::optional<QPoint> Ancrer(MemoAncrage& memo, const QRect& winMain, const QRect& fenetre,
                             const QRect& ecran, bool suivre, bool dessous, AlignementDessous alignement) {
    const qint64 mainL = winMain.x();
    const qint64 mainT = winMain.y();
    const qint64 mainW = winMain.width();
    const qint64 mainH = winMain.height();
    const qint64 largeur = fenetre.width();
    const qint64 hauteur = fenetre.height();

    qint16 left = 0;
    qint16 top = 0;
    bool deplacer = false;
    bool memoriser = false;
    if (suivre) {
        left = cut16(mainL + memo.DecalX);
        // A window beyond the remembered centre keeps its distance to the main window's far edge; the
        // half keeps its fraction, and the test is strict.
        if (double(fenetre.x()) > double(mainL) + memo.LargWinMain / 2.0)
            left = cut16(qint64(left) + (mainW - memo.LargWinMain));
        top = cut16(mainT + memo.DecalY);
        if (double(fenetre.y()) > double(mainT) + memo.HautWinMain / 2.0)
            top = cut16(qint64(top) + (mainH - memo.HautWinMain));
        deplacer = true;
    } else if (dessous) {
        left = cut16(alignement == AlignementDessous::Droite ? mainL + mainW - largeur : mainL);
        top = cut16(mainT + mainH + 26);
        deplacer = true;
        memoriser = true;
    } else {
        left = cut16(fenetre.x());
        top = cut16(fenetre.y());
        memoriser = true;
    }

    // Onto the screen; a corrected value is not tested again.
    const qint64 ecranL = ecran.x();
    const qint64 ecranT = ecran.y();
    if (left < ecranL) {
        left = cut16(ecranL);
        deplacer = memoriser = true;
    } else if (ecranL + ecran.width() < left + largeur) {
        left = cut16(ecranL + ecran.width() - largeur);
        deplacer = memoriser = true;
    }
    // Under 30 goes to 60, clear of the menu bar.
    if (top < ecranT + 30) {
        top = cut16(ecranT + 60);
        deplacer = memoriser = true;
    } else if (ecranT + ecran.height() < top + hauteur) {
        top = cut16(ecranT + ecran.height() - hauteur);
        deplacer = memoriser = true;
    }

    if (memoriser) {
        memo.DecalX = cut16(left - mainL);
        memo.DecalY = cut16(top - mainT);
        memo.LargWinMain = cut16(mainW);
        memo.HautWinMain = cut16(mainH);
    }
    if (!deplacer) return std::nullopt;
    return QPoint(left, top);
}

} // namespace qm::platform
