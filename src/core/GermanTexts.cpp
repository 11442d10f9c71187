// The built-in German interface texts, numbers 0 to 663, exactly as the program shows them:
// doubled, leading and trailing blanks belong to a text. Text 26 holds a U+FEFF before its
// first parenthesis, and the record descriptions of texts 433 to 465 write their umlauts
// decomposed (vowel + U+0308); both are written as byte escapes here.
#include "core/TextTable.h"

#include <iterator>

namespace vnt {
namespace {

constexpr std::string_view kGermanTexts[] = {
    /* 0 */ "Springe zu  Record",
    /* 1 */ "Keine GEDCOM-Datei vorhanden.",
    /* 2 */ "Analyse der Datei",
    /* 3 */ "Über",
    /* 4 */ "Version:",
    /* 5 */ "Hersteller:",
    /* 6 */ "Hier muss noch die Angabe zum Submitter eingetragen werden",
    /* 7 */ "Nachname, Vorname",
    /* 8 */ "Strasse 11",
    /* 9 */ "12345 Musterstadt",
    /* 10 */ "Die angegebene Zeichenkodierung ist nach GEDCOM-Definition unzulässig. Zulässige "
        "Angaben sind 'ASCII', 'ANSEL', 'UNICODE' und (seit GEDCOM 5.5.1) 'UTF-8'.",
    /* 11 */ "Datei wird eingelesen ...",
    /* 12 */ "Es wurden <VAR1> Leerzeilen entfernt.",
    /* 13 */ "Encoding nicht erkannt.",
    /* 14 */ "Abbruch durch Benutzer.",
    /* 15 */ "Speichern",
    /* 16 */ "Nicht speichern",
    /* 17 */ "Die Kodierung der GEDCOM-Datei wird in UTF-8 geändert!",
    /* 18 */ "Wenn Sie nicht sicher sind, ob das importierende Programm mit UTF-8 zurecht kommt, "
        "sollten Sie einen andern Dateinamen wählen als zuvor.",
    /* 19 */ "Suchen",
    /* 20 */ "Weiter",
    /* 21 */ "Kein Suchtext angegeben.",
    /* 22 */ "OK",
    /* 23 */ "Abbruch",
    /* 24 */ "Abbrechen",
    /* 25 */ "Fehlerhaftes Suchmuster",
    /* 26 */ "Die Zeichen \xEF\xBB\xBF( ) [ ] ^ $ . * + ? { } | \\ haben eine besondere Bedeutung. Wenn Sie eines "
        "dieser Zeichen suchen wollen, so müssen Sie diesem einen Backslash \\ voranstellen.",
    /* 27 */ "Beenden",
    /* 28 */ "Die veränderten Daten wurden nicht gesichert!",
    /* 29 */ "Wenn Sie die geänderten Dateien noch sichern wollen, klicken Sie auf bitte auf "
        "'Abbrechen'.",
    /* 30 */ "Speichermangel",
    /* 31 */ "korrekt",
    /* 32 */ "Zu 'BET' (=zwischen) gehört eine Angabe 'AND' (=und)",
    /* 33 */ "Zu einem interpretierten Datum (INT) gehört der Freitext in Klammern",
    /* 34 */ "Jahresangaben vor unserer Zeitrechnung sind mit 'B.C.' zu kennzeichnen.",
    /* 35 */ "Nur die Angabe eines Monats ist unzulässig",
    /* 36 */ "Die Monatsangabe fehlt oder ist nicht GEDCOM-konform",
    /* 37 */ "Die Jahresangabe fehlt",
    /* 38 */ "Die Monatsangabe ist in GEDCOM unzulässig",
    /* 39 */ "Die Angabe des Tages darf nur aus Ziffern bestehen",
    /* 40 */ "Das Datum besteht aus mehr als drei Bestandteilen",
    /* 41 */ "Leere Datumsangabe",
    /* 42 */ "Diese Datei wurde aufgrund eines Fehlers in dem Programm Varnolt geschrieben.",
    /* 43 */ "Bitte schicken Sie die Daten an den Entwickler: <"
        VNT_CONTACT_ADDRESS
        ">",
    /* 44 */ "Datum",
    /* 45 */ "Uhrzeit",
    /* 46 */ "Betriebssystem:",
    /* 47 */ "Varnolt, Build-Version:",
    /* 48 */ "Jahreszahl darf nur aus Ziffern bestehen oder das Datum muss in Klammern gesetzt werden",
    /* 49 */ "Jahresangaben mit '/' dürfen nur die Unsicherheit beim englischen Kalender bezüglich "
        "des Jahresbeginns vor 1752 kennzeichnen",
    /* 50 */ "Jahresangabe fehlerhaft",
    /* 51 */ "Hinter einem '/' in der Jahresangabe müssen zwingend zwei Ziffern folgen, eine solche "
        "Jahresangabe darf nur die Unsicherheit beim englischen Kalender bezüglich des "
        "Jahresbeginns vor 1752 kennzeichnen",
    /* 52 */ "Hinweis: Jahresangaben mit '/' dürfen nur die Unsicherheit beim englischen Kalender "
        "bezüglich des Jahresbeginns vor 1752 kennzeichnen",
    /* 53 */ "Voreinstellungen-Datei konnte nicht zum Lesen geöffnet werden!",
    /* 54 */ "Voreinstellungen-Datei konnte nicht zum Schreiben geöffnet werden!",
    /* 55 */ "Bitte einen Suchtext eingeben",
    /* 56 */ "Header",
    /* 57 */ "Fundstellen",
    /* 58 */ "Keine Fundstellen",
    /* 59 */ "Analyse",
    /* 60 */ "Fehlerhafte Regular Expression.",
    /* 61 */ "Es wurden <VAR1> Zeilen verändert.",
    /* 62 */ "Analyse mit <VAR1> Hinweisen abgeschlossen.",
    /* 63 */ "Fehler",
    /* 64 */ "Header nicht vorhanden oder nicht erkannt",
    /* 65 */ "Analyse abgebrochen. Header nicht vorhanden oder nicht erkannt.",
    /* 66 */ "Hinweis",
    /* 67 */ "Zeile",
    /* 68 */ "korrigiert",
    /* 69 */ "Daten der Tabelle ins Clipboard kopieren",
    /* 70 */ "Prüfung",
    /* 71 */ "Ergebnis",
    /* 72 */ "Kommentar",
    /* 73 */ "Springe zu Zeile",
    /* 74 */ "Datum korrigieren",
    /* 75 */ "Alle Datumsangaben korrigieren",
    /* 76 */ "Änderung aller fehlerhaften Datumsangaben!",
    /* 77 */ "Alle Zeilen mit Datumsangaben, die nicht dem GEDCOM-Standard entsprechen werden "
        "verändert. Dazu werden Annahmen gemacht, die nicht zwingend korrekt sein müssen "
        "(Datumsschreibweise TT.MM.JJJJ). Überprüfen Sie die Änderungen!",
    /* 78 */ "Korrigieren",
    /* 79 */ "Convert",
    /* 80 */ "Personen",
    /* 81 */ "Zeile ausblenden.",
    /* 82 */ "Alle Zeilen mit diesem Kennzeichen ausblenden.",
    /* 83 */ "Analyse abbrechen",
    /* 84 */ "Analyse fortsetzen",
    /* 85 */ "Die Analyse der GEDCOM-Datei ist noch nicht abgeschlossen.",
    /* 86 */ "Hier klicken oder Ordner hineinziehen",
    /* 87 */ "Zähle Dateien ...",
    /* 88 */ "Dateien konvertieren",
    /* 89 */ "Wähle",
    /* 90 */ "Quellordner",
    /* 91 */ "Ordner existiert nicht",
    /* 92 */ "Zielordner",
    /* 93 */ "Wählen Sie den Zielordner",
    /* 94 */ "Überschreiben",
    /* 95 */ "Die bisherigen Dateien werden durch die Konvertierung überschrieben!",
    /* 96 */ "Wenn Sie die bisherigen Dateien behalten wollen, sollten Sie zuvor eine Kopie "
        "anfertigen oder die Option 'Dateinamen ... erweitern' benutzen.",
    /* 97 */ "Dateien mit Ansel-Codierung werden nicht konvertiert!",
    /* 98 */ "Wunschgemäß werden Dateien mit der Codierung Ansel nicht berücksichtigt. Sie können "
        "diese Einstellung mit der Option 'Dateien mit ANSEL-Kodierung auslassen' ggf. ändern.",
    /* 99 */ "von",
    /* 100 */ "*** Konvertierung abgeschlossen ***",
    /* 101 */ "Keine Datei gesichert",
    /* 102 */ "Eine Datei gesichert",
    /* 103 */ "Zwei Dateien gesichert",
    /* 104 */ "Drei Dateien gesichert",
    /* 105 */ "Vier Dateien gesichert",
    /* 106 */ "Fünf Dateien gesichert",
    /* 107 */ "Sechs Dateien gesichert",
    /* 108 */ "Sieben Dateien gesichert",
    /* 109 */ "Acht Dateien gesichert",
    /* 110 */ "Neun Dateien gesichert",
    /* 111 */ "Zehn Dateien gesichert",
    /* 112 */ "Dateien gesichert",
    /* 113 */ "Datei '<VAR1>' geladen",
    /* 114 */ "Datei als GEDCOM-Datei erkannt",
    /* 115 */ "Kodierung nicht angegeben. ANSI angenommen und konvertiert",
    /* 116 */ "Kodierung nicht angegeben. Datei wunschgemäß nicht bearbeitet",
    /* 117 */ "Kodierung ANSEL erkannt ...",
    /* 118 */ "... und konvertiert",
    /* 119 */ "Kodierung ANSEL nicht bearbeitet",
    /* 120 */ "Kodierung UNICODE erkannt und konvertiert",
    /* 121 */ "Kodierung UTF-8 erkannt. Konvertierung nicht erforderlich",
    /* 122 */ "Kodierung ASCII erkannt und konvertiert",
    /* 123 */ "Kodierung ANSI erkannt und konvertiert",
    /* 124 */ "Kodierung WINDOWS als ANSI erkannt und konvertiert",
    /* 125 */ "Kodierung IBMPC als ANSI erkannt und konvertiert",
    /* 126 */ "Kodierung unbekannt (<VAR1>). ANSI angenommen und konvertiert",
    /* 127 */ "Kodierung unbekannt. Datei wunschgemäß nicht bearbeitet",
    /* 128 */ "Datei ist keine GEDCOM-Datei (Zeile '0 HEAD' fehlt)",
    /* 129 */ "Zielpfad '<VAR1>' konnte nicht erzeugt werden.",
    /* 130 */ "Datei '<VAR1>' gesichert",
    /* 131 */ "Alle",
    /* 132 */ "Vornamen",
    /* 133 */ "Das Bild für die Nachkommenliste konnte nicht erzeugt werden.",
    /* 134 */ "Das Bild für die Nachnamen konnte nicht erzeugt werden.",
    /* 135 */ "Das Bild für die Vornamen konnte nicht erzeugt werden.",
    /* 136 */ "Personenliste",
    /* 137 */ "Beruf:",
    /* 138 */ "in",
    /* 139 */ "Partner:",
    /* 140 */ "Kinder:",
    /* 141 */ "Bemerkungen Person:",
    /* 142 */ "Bemerkungen Beruf:",
    /* 143 */ "Bemerkungen Geburt:",
    /* 144 */ "Bemerkungen Taufe:",
    /* 145 */ "Bemerkungen Tod:",
    /* 146 */ "Bemerkungen Bestattung:",
    /* 147 */ "Vater nicht angegeben",
    /* 148 */ "Mutter nicht angegeben",
    /* 149 */ "Im LOCATION_RECORD darf es das Kennzeichen <VAR1> nur einmal geben.",
    /* 150 */ "Im LOCATION_RECORD ist die Angabe NAME erforderlich.",
    /* 151 */ "Unter _AIDN ist das Kennzeichen TYPE zwingend erforderlich.",
    /* 152 */ "Unter _AIDN darf es das Kennzeichen DATE nur einmal geben.",
    /* 153 */ "Unter _AIDN darf es das Kennzeichen TYPE nur einmal geben.",
    /* 154 */ "Unter _DMGD darf es das Kennzeichen DATE nur einmal geben.",
    /* 155 */ "Unter _DMGD darf es das Kennzeichen TYPE nur einmal geben.",
    /* 156 */ "Für den _LOC-Record fehlt ein abschließendes @.",
    /* 157 */ "In der ASSOCIATION_STRUCTURE ist die Angabe RELA nur einmal zulässig.",
    /* 158 */ "In der ASSOCIATION_STRUCTURE  fehlt das Kennzeichen RELA.",
    /* 159 */ "Im CHANGE_DATE ist die Angabe DATE nur einmal zulässig.",
    /* 160 */ "Die Angabe zu <CHANGE_DATE> ist unzulässig.",
    /* 161 */ "Im CHANGE_DATE ist unter DATE die Angabe TIME nur einmal zulässig.",
    /* 162 */ "Im CHANGE_DATE ist die Angabe hinter TIME unzulässig.",
    /* 163 */ "<CHANGE_DATE> (DATE) fehlt.",
    /* 164 */ "Für den FAMC-Record fehlt ein abschließendes @.",
    /* 165 */ "Unter FAMC darf es das Kennzeichen PEDI nur einmal geben.",
    /* 166 */ "Der Text hinter PEDI ist unzulässig.",
    /* 167 */ "Unter FAMC darf es das Kennzeichen STAT nur einmal geben.",
    /* 168 */ "Der hinter AGE angegebene Text ist unzulässig.",
    /* 169 */ "Im <EVENT_DETAIL> ist die Angabe TYPE nur einmal zulässig.",
    /* 170 */ "Im <EVENT_DETAIL> ist die Angabe DATE nur einmal zulässig.",
    /* 171 */ "Unter NAME darf es das Kennzeichen <VAR1> nur einmal geben.",
    /* 172 */ "Unter TYPE darf es das Kennzeichen DATE nur einmal geben.",
    /* 173 */ "Unter _FPOST darf es das Kennzeichen DATE nur einmal geben.",
    /* 174 */ "Unter _POST darf es das Kennzeichen DATE nur einmal geben.",
    /* 175 */ "Im <EVENT_DETAIL> ist die Angabe AGNC nur einmal zulässig.",
    /* 176 */ "Im <EVENT_DETAIL> ist die Angabe RELI nur einmal zulässig.",
    /* 177 */ "Im <EVENT_DETAIL> ist die Angabe CAUS nur einmal zulässig.",
    /* 178 */ "Im <EVENT_DETAIL> ist die Angabe RESN nur einmal zulässig.",
    /* 179 */ "Der Text hinter RESN ist unzulässig.",
    /* 180 */ "im <INDIVIDUAL_EVENT_DETAIL> ist die Angabe AGE nur einmal zulässig.",
    /* 181 */ "Das Kennzeichen '<VAR1>' ist an dieser Stelle unzulässig.",
    /* 182 */ "Hinter dem Kennzeichen RESI ist kein Text zulässig.",
    /* 183 */ "im <FAM_RECORD> ist die Angabe RESN nur einmal zulässig.",
    /* 184 */ "Zeige alle",
    /* 185 */ "Im <FAM_RECORD> ist die Angabe HUSB nur einmal zulässig.",
    /* 186 */ "Für die Referenz auf den Mann fehlt ein abschließendes @.",
    /* 187 */ "Im <FAM_RECORD> ist die Angabe WIFE nur einmal zulässig.",
    /* 188 */ "Für die Referenz auf die Frau fehlt ein abschließendes @.",
    /* 189 */ "Für die Referenz auf das Kind fehlt ein abschließendes @.",
    /* 190 */ "Im <FAM_RECORD> ist die Angabe NCHI nur einmal zulässig.",
    /* 191 */ "Für die Referenz auf den SUBMISSION_RECORD fehlt ein abschließendes @.",
    /* 192 */ "Im <FAM_RECORD> ist die Angabe TYPE unter REFN nur einmal zulässig.",
    /* 193 */ "Im <FAM_RECORD> ist die Angabe RIN nur einmal zulässig.",
    /* 194 */ "Im <FAM_RECORD> ist die Angabe CHAN nur einmal zulässig.",
    /* 195 */ "Das Kennzeichen '<VAR1>' ist in GEDCOM 5.5.1 unzulässig.",
    /* 196 */ "Varnolt",
    /* 197 */ "In der INDIVIDUAL_EVENT_STRUCTURE ist das Kennzeichen AGE nur einmal zulässig.",
    /* 198 */ "Hinter dem Kennzeichen '<VAR1>' ist nur ein Y zulässig.",
    /* 199 */ "Einstellungen",
    /* 200 */ "Unter BIRT darf es das Kennzeichen FAMC nur einmal geben.",
    /* 201 */ "Hinter dem Kennzeichen '<VAR1>' ist kein weiterer Text zulässig.",
    /* 202 */ "Farben",
    /* 203 */ "Unter ADOP darf es das Kennzeichen FAMC nur einmal geben.",
    /* 204 */ "Angabe hinter ADOP unzulässig.",
    /* 205 */ "Record",
    /* 206 */ "Farbsatz",
    /* 207 */ "Regular Expressions benutzen",
    /* 208 */ "Der Text hinter SEX ist unzulässig.",
    /* 209 */ "Suche:",
    /* 210 */ "Für die Referenz auf '<VAR1>' fehlt ein abschließendes @.",
    /* 211 */ "Im <INDIVIDUAL_RECORD> ist die Angabe '<VAR1>' nur einmal zulässig.",
    /* 212 */ "Im <INDIVIDUAL_RECORD> ist die Angabe TYPE unter REFN nur einmal zulässig.",
    /* 213 */ "In der LDS_INDIVIDUAL_ORDINANCE ist hinter dem Kennzeichen '<VAR1>' kein weiterer Text "
        "zulässig.",
    /* 214 */ "Unter '<VAR1>' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE nur einmal zulässig.",
    /* 215 */ "Unter '<VAR1>' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe TEMP nur einmal zulässig.",
    /* 216 */ "Unter '<VAR1>' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe PLAC nur einmal zulässig.",
    /* 217 */ "Unter '<VAR1>' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe STAT nur einmal zulässig.",
    /* 218 */ "Unter '<VAR2>'/'<VAR1>' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE nur einmal "
        "zulässig.",
    /* 219 */ "Unter '<VAR2>'/'<VAR1>' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE "
        "erforderlich.",
    /* 220 */ "Ersetze:",
    /* 221 */ "Ersetze alle",
    /* 222 */ "RegEx",
    /* 223 */ "Suche",
    /* 224 */ "Header Informationen",
    /* 225 */ "Unter ENDL/'<VAR1>' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE nur einmal "
        "zulässig.",
    /* 226 */ "Unter ENDL/'<VAR1>' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE erforderlich.",
    /* 227 */ "In der LDS_INDIVIDUAL_ORDINANCE ist hinter dem Kennzeichen SLGC kein weiterer Text "
        "zulässig.",
    /* 228 */ "Zeichenkodierung:",
    /* 229 */ "Übertragung (SUBN):",
    /* 230 */ "Einreicher (SUBM):",
    /* 231 */ "Unter SLGC in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe FAMC nur einmal zulässig.",
    /* 232 */ "Der FAMC-Referenz in der LDS_INDIVIDUAL_ORDINANCE fehlt ein abschließendes @.",
    /* 233 */ "Sprache (LANG):",
    /* 234 */ "Unter SLGC/<VAR1> in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE nur einmal "
        "zulässig.",
    /* 235 */ "Unter SLGC/<VAR1> in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE erforderlich.",
    /* 236 */ "Unter SLGC/<VAR1> in der LDS_INDIVIDUAL_ORDINANCE unter SLGC ist die Angabe FAMC "
        "erforderlich.",
    /* 237 */ "In der PERSONAL_NAME_STRUCTURE ist die Angabe '<VAR1>' nur einmal zulässig.",
    /* 238 */ "In der PLACE_STRUCTURE ist die Angabe '<VAR1>' nur einmal zulässig.",
    /* 239 */ "In der <ADDRESS_STRUCTURE> ist die Angabe '<VAR1>' nur dreimal zulässig.",
    /* 240 */ "Im REPOSITORY_RECORD ist das Kennzeichen '<VAR1>' nur einmal zulässig.",
    /* 241 */ "Für den OBJE-Record fehlt ein abschließendes @.",
    /* 242 */ "Im MULTIMEDIA_LINK ist die Angabe FILE nur einmal zulässig.",
    /* 243 */ "Im MULTIMEDIA_LINK ist die Angabe FORM nur einmal zulässig.",
    /* 244 */ "Datensatz <VAR1> wird nicht genutzt.",
    /* 245 */ "<AUTOMATED_RECORD_ID> (RIN) darf es nur einmal geben.",
    /* 246 */ "Für den NOTE-Record fehlt ein abschließendes @.",
    /* 247 */ "In der <NOTE_RECORD> ist die Angabe CHAN nur einmal zulässig.",
    /* 248 */ "Zum Kennzeichen FONE in der <PERSONAL_NAME_STRUCTURE> ist die Angabe TYPE nur einmal "
        "zulässig.",
    /* 249 */ "Zum Kennzeichen ROMN in der <PERSONAL_NAME_STRUCTURE> ist die Angabe TYPE nur einmal "
        "zulässig.",
    /* 250 */ "In der <PLACE_STRUCTURE> ist die Angabe TYPE unter FONE nur einmal zulässig.",
    /* 251 */ "In der <PLACE_STRUCTURE> ist die Angabe TYPE unter ROMN nur einmal zulässig.",
    /* 252 */ "In der <ADDRESS_STRUCTURE> ist die Angabe <VAR1> nur einmal zulässig.",
    /* 253 */ "Für den SOUR-Record fehlt ein abschließendes @.",
    /* 254 */ "<VAR1> nur einmal in der SOURCE_CITATION zulässig.",
    /* 255 */ "QUAY nur einmal in der SOURCE_DESCRIPTION zulässig.",
    /* 256 */ "Im SOURCE_RECORD ist hinter dem Kennzeichen DATA kein weiterer Text zulässig.",
    /* 257 */ "GEDCOM (GEDC):",
    /* 258 */ "Im SOURCE_RECORD unter EVEN ist die Angabe DATE nur einmal zulässig.",
    /* 259 */ "Im SOURCE_RECORD unter EVEN ist die Angabe PLAC nur einmal zulässig.",
    /* 260 */ "Im SOURCE_RECORD unter DATA ist die Angabe AGNC nur einmal zulässig.",
    /* 261 */ "Im SOURCE_RECORD ist die Angabe <VAR1> nur einmal zulässig.",
    /* 262 */ "Im SOURCE_RECORD ist die Angabe TYPE unter REFN nur einmal zulässig.",
    /* 263 */ "Für den REPO-Record fehlt ein abschließendes @.",
    /* 264 */ "Hinter REPO ist, außer der Referenz auf einen Record, kein Text erlaubt.",
    /* 265 */ "In der  SOURCE_REPOSITORY_CITATION ist die Angabe MEDI nur einmal zulässig.",
    /* 266 */ "Für den FAMS-Record fehlt ein abschließendes @.",
    /* 267 */ "Im SUBMISSION_RECORD ist die Angabe <VAR1> nur einmal zulässig.",
    /* 268 */ "Im SUBMITTER_RECORD ist die Angabe <VAR1> nur einmal zulässig.",
    /* 269 */ "Unter _LOC im _LOC_RECORD darf es das Kennzeichen TYPE nur einmal geben.",
    /* 270 */ "Unter _LOC im _LOC_RECORD darf es das Kennzeichen DATE nur einmal geben.",
    /* 271 */ "Unter _LOC im _LOC_RECORD ist das Kennzeichen TYPE zwingend erforderlich.",
    /* 272 */ "Zu FILE im <MULTIMEDIA_LINK> fehlt die FORM Angabe.",
    /* 273 */ "Im <MULTIMEDIA_LINK> fehlt die Angaben 'FILE'.",
    /* 274 */ "Im <MULTIMEDIA_FORMAT> fehlt die Angabe 'FORM'.",
    /* 275 */ "Im <MULTIMEDIA_RECORD> fehlt die Angabe 'FILE'.",
    /* 276 */ "In der <PERSONAL_NAME_STRUCTURE> fehlt zum Kennzeichen FONE die Angabe TYPE.",
    /* 277 */ "In der <PERSONAL_NAME_STRUCTURE> fehlt zum Kennzeichen ROMN die Angabe TYPE.",
    /* 278 */ "In der <PLACE_STRUCTURE> fehlt zum Kennzeichen FONE die Angabe TYPE.",
    /* 279 */ "In der <PLACE_STRUCTURE> fehlt zum Kennzeichen ROMN die Angabe TYPE.",
    /* 280 */ "In der <PLACE_STRUCTURE> fehlt zum Kennzeichen MAP die Angabe LATI.",
    /* 281 */ "In der <PLACE_STRUCTURE> fehlt zum Kennzeichen MAP die Angabe LONG.",
    /* 282 */ "Datensatz '<VAR1>' nicht vorhanden.",
    /* 283 */ "Im <REPOSITORY_RECORD> fehlt  <NAME_OF_REPOSITORY> (NAME).",
    /* 284 */ "Im <SUBMITTER_RECORD> fehlt  <SUBMITTER_NAME> (NAME).",
    /* 285 */ "Im <LOCATION_RECORD> fehlt zum Kennzeichen MAP die Angabe LATI.",
    /* 286 */ "Im <LOCATION_RECORD> fehlt zum Kennzeichen MAP die Angabe LONG.",
    /* 287 */ "Unter _DMGD ist das Kennzeichen TYPE zwingend erforderlich.",
    /* 288 */ "Individuelles Kennzeichen",
    /* 289 */ "Fehlender Verweis",
    /* 290 */ "Fehlerhafter Verweis",
    /* 291 */ "Byte Order Mark",
    /* 292 */ "UTF-8 Byte Order Mark: EFBBBF",
    /* 293 */ "UTF-16 Byte Order Mark (big endian): FEFF",
    /* 294 */ "UTF-16 Byte Order Mark (little endian): FFFE",
    /* 295 */ "Datei ohne Byte Order Mark",
    /* 296 */ "(Nur zur Info)",
    /* 297 */ "Header (HEAD)",
    /* 298 */ "Header vorhanden und erkannt",
    /* 299 */ "Dateiende (TRLR)",
    /* 300 */ "Dateiende vorhanden",
    /* 301 */ "Exportierendes Programm (SOUR):",
    /* 302 */ "Dateiende fehlt",
    /* 303 */ "Link (<VAR1>)",
    /* 304 */ "Record @<VAR1>@ nicht gefunden.",
    /* 305 */ "Analyse abgebrochen",
    /* 306 */ "Links (@xxx@)",
    /* 307 */ "Alle Links weisen auf vorhandene Records",
    /* 308 */ "Zeichenkodierung (CHAR)",
    /* 309 */ "Zeichenkodierung ANSEL erkannt",
    /* 310 */ "Zeichenkodierung UNICODE (UTF-16) erkannt",
    /* 311 */ "Bemerkung (NOTE):",
    /* 312 */ "Zeichenkodierung UTF-8 erkannt",
    /* 313 */ "Zeichenkodierung ASCII erkannt",
    /* 314 */ "Zeichenkodierung ANSI erkannt. Diese Kodierung ist unzulässig.",
    /* 315 */ "Angabe der Zeichenkodierung unzulässig (<VAR1>)",
    /* 316 */ "Record (@xxx@ SOUR)",
    /* 317 */ "Alle SOUR-Records werden benutzt",
    /* 318 */ "Record (<VAR1>)",
    /* 319 */ "Record <VAR1> wird nicht benutzt.",
    /* 320 */ "Programmname (SOUR)",
    /* 321 */ "Programmname '<VAR1>' erkannt",
    /* 322 */ "Angabe des exportierenden Programms fehlt",
    /* 323 */ "Einreicher (SUBM)",
    /* 324 */ "Submitter erkannt (<VAR1>)",
    /* 325 */ "Angabe des Submitter Records fehlt",
    /* 326 */ "Im Header-Record ist zu <COPYRIGHT_SOURCE_DATA> keine Unterstruktur vorgesehen",
    /* 327 */ "Angabe BINARY_OBJECT (BLOB) fehlt.",
    /* 328 */ "Im MULTIMEDIA_RECORD ist die Angabe FORM nur einmal zulässig.",
    /* 329 */ "Im MULTIMEDIA_RECORD ist die Angabe BLOB nur einmal zulässig.",
    /* 330 */ "Im MULTIMEDIA_RECORD ist die Angabe OBJE nur einmal zulässig.",
    /* 331 */ "Dem OBJE-Record fehlt  die Refferenzangabe.",
    /* 332 */ "In der ASSOCIATION_STRUCTURE ist die Angabe des  RECORD_TYPE (TYPE) nur einmal zuläsig.",
    /* 333 */ "In der ASSOCIATION_STRUCTURE ist die Angabe des  RECORD_TYPE (TYPE) zwingend "
        "erforderlich.",
    /* 334 */ "Alle SUBN-Records werden benutzt",
    /* 335 */ "Record (@xxx@ _LOC)",
    /* 336 */ "Datei (FILE):",
    /* 337 */ "Verweise müssen in @-Zeichen eingeschlossen sein.",
    /* 338 */ "Verweise müssen mit einem @-Zeichen beginnen.",
    /* 339 */ "Verweise müssen mit einem @-Zeichen enden.",
    /* 340 */ "Datumsangabe (DATE)",
    /* 341 */ "Ziel (DEST):",
    /* 342 */ "Copyright (COPR):",
    /* 343 */ "Datum/Uhrzeit:",
    /* 344 */ "Ort (PLAC):",
    /* 345 */ "Weitere Funktionen über die rechte Maustaste erreichbar.",
    /* 346 */ "Record (@xxx@ SUBM)",
    /* 347 */ "Alle SUBM-Records werden benutzt",
    /* 348 */ "Analyse mit xxxx Fehlern abgeschlossen.",
    /* 349 */ "Alle _LOC-Records werden benutzt",
    /* 350 */ "Analyse läuft",
    /* 351 */ "Record (@xxx@ REPO)",
    /* 352 */ "Alle REPO-Records werden benutzt",
    /* 353 */ "Record (@xxx@ OBJE)",
    /* 354 */ "Alle OBJE-Records werden benutzt",
    /* 355 */ "@-Fehler",
    /* 356 */ "@-Zeichen in Anwenderdaten nicht gedoppelt",
    /* 357 */ "Ebenen-Fehler",
    /* 358 */ "Ebenenstufe erhöht sich um mehr als 1.",
    /* 359 */ "Record (@xxx@ FAM)",
    /* 360 */ "Alle FAM-Records werden benutzt",
    /* 361 */ "Record (@xxx@ NOTE)",
    /* 362 */ "Alle NOTE-Records werden benutzt",
    /* 363 */ "Kindverweis auf <VAR1> in INDI-Record <VAR2> nicht gefunden.",
    /* 364 */ "Elternverweis auf <VAR1> in INDI-Record <VAR2> nicht gefunden.",
    /* 365 */ "Kindverweis auf <VAR1> in FAM-Record <VAR2> nicht gefunden.",
    /* 366 */ "Fehler in NOTE-Record ",
    /* 367 */ "Fehler in SUBM-Record ",
    /* 368 */ "Fehler in _LOC-Record ",
    /* 369 */ "Fehler in SUBN-Record ",
    /* 370 */ "Fehler in SOUR-Record ",
    /* 371 */ "Fehler in REPO-Record ",
    /* 372 */ "Fehler in OBJE-Record ",
    /* 373 */ "Fehler in INDI-Record ",
    /* 374 */ "Fehler in FAM-Record ",
    /* 375 */ "Sortieren der Spalten über Mausklick jeweils im Spaltentitel möglich.",
    /* 376 */ "Individuelle Kennzeichen sind in GEDCOM erlaubt und beginnen mit einem Unterstrich. Da "
        "jedes Programm diese Kennzeichen selbst festlegen kann, ist die Bedeutung nur selten "
        "mehreren Programmen bekannt. Dadurch kommt es hier üblicherweise beim Datenaustausch zu "
        "Übertragungsverlusten. Hier haben Sie die Möglichkeit, die Daten selbst zu bewerten und "
        "ggf. nach dem Import händisch nachzupflegen.",
    /* 377 */ "Im LDS_SPOUSE_SEALING ist hinter dem Kennzeichen '<VAR1>' kein weiterer Text zulässig.",
    /* 378 */ "Unter '<VAR1>' Im LDS_SPOUSE_SEALING ist die Angabe DATE nur einmal zulässig.",
    /* 379 */ "Unter '<VAR1>' im LDS_SPOUSE_SEALING ist die Angabe TEMP nur einmal zulässig.",
    /* 380 */ "Unter '<VAR1>' im LDS_SPOUSE_SEALING ist die Angabe PLAC nur einmal zulässig.",
    /* 381 */ "Unter '<VAR1>' im LDS_SPOUSE_SEALING ist die Angabe STAT nur einmal zulässig.",
    /* 382 */ "Unter SLGS/<VAR1> im LDS_SPOUSE_SEALING ist die Angabe DATE nur einmal zulässig.",
    /* 383 */ "Unter SLGS/<VAR1> im LDS_SPOUSE_SEALING ist die Angabe DATE erforderlich.",
    /* 384 */ "Analysen",
    /* 385 */ "Hinweise",
    /* 386 */ "Hilfe",
    /* 387 */ "Varnolt - Header-Informationen",
    /* 388 */ "Über ...",
    /* 389 */ "Mein Dank geht an den Übersetzer der GEDCOM-Dokumentation.",
    /* 390 */ "Er hat mir freundlicherweise erlaubt,<CR>Texte aus seiner GEDCOM-Übersetzung<CR>für die "
        "Infotexte zu nutzen.",
    /* 391 */ "Zeichenkodierung nicht erkannt",
    /* 392 */ "Bitte wählen Sie die korrekte Zeichenkodierung aus folgender Liste.",
    /* 393 */ "UTF-8 Konvertierung",
    /* 394 */ "Quellpfad:",
    /* 395 */ "Zielpfad:",
    /* 396 */ "Nur Dateien mit der Endung '.ged' berücksichtigen",
    /* 397 */ "Dateien mit ANSEL-Kodierung auslassen",
    /* 398 */ "GEDCOMheader mit Hinweis auf Konvertierung versehen",
    /* 399 */ "Dateinamen der konvertierten Datei um '_UTF-8' erweitern",
    /* 400 */ "Unterordner berücksichtigen",
    /* 401 */ "Dateien konvertieren",
    /* 402 */ "Bei unbekannter Kodierung:",
    /* 403 */ "'ISO Latin 1' (ANSI) verwenden",
    /* 404 */ "Überspringen",
    /* 405 */ "Protokoll",
    /* 406 */ "Ablage",
    /* 407 */ "Datei",
    /* 408 */ "Bearbeiten",
    /* 409 */ "Öffnen",
    /* 410 */ "Sichern",
    /* 411 */ "Sichern als",
    /* 412 */ "Beenden",
    /* 413 */ "Weitersuchen",
    /* 414 */ "Ausschneiden",
    /* 415 */ "Kopieren",
    /* 416 */ "Einfügen",
    /* 417 */ "Löschen",
    /* 418 */ "Alles auswählen",
    /* 419 */ "Zum Abbrechen ESC-Taste drücken",
    /* 420 */ "Ziehen Sie eine GEDCOM-Datei in dieses Fenster.<CR><CR>Alternativ können Sie auch eine "
        "GEDCOM-Datei über den entsprechenden Menüpunkt öffnen.",
    /* 421 */ "Sprache",
    /* 422 */ "Unter <VAR1> darf FAMC nur einmal vorkommen.",
    /* 423 */ "Elternverweis auf <VAR1> in FamRecord <VAR2> nicht gefunden.",
    /* 424 */ "Informationen zur aktuellen Datei",
    /* 425 */ "Analyse der GEDCOM-Datei.",
    /* 426 */ "Konvertierung von mehreren GEDCOM-Dateien.",
    /* 427 */ "Liste aller Namen anzeigen.",
    /* 428 */ "Suchen und Ersetzen.",
    /* 429 */ "Analyse nach GEDCOM-Standard 5.5 (veröffentlicht 1995).",
    /* 430 */ "GEDCOM 5.5.1 (von November 2019) ist die jüngste veröffentlichte Fassung des "
        "GEDCOM-Standards.",
    /* 431 */ "Die Zeichencodierung UTF-8 ist erst mit dem GEDCOM-Standard 5.5.1 als zusgelassene "
        "Codierung eingeführt worden.",
    /* 432 */ "GEDCOM-Datei wurde nicht nach GEDCOM 5.5.1  erstellt!",
    /* 433 */ "Der Familien-Datensatz wird dazu benutzt, kirchliche und standesamtliche Ehen "
        "aufzuzeichnen, sowie Paare die durch gemeinsame Elternschaft entstehen. Es darf nicht "
        "mehr als ein Ehemann/Vater (HUSB) und eine Ehefrau/Mutter (WIFE) in einem FAM_RECORD "
        "erscheinen.<CR>Wenn beispielsweise ein Mann mehrmals verheiratet war, so wu\xCC\x88rde er in "
        "mehreren FAM_RECORDs erscheinen. Die FAM_RECORD Struktur nimmt an, dass der Ehemann "
        "(HUSB) ma\xCC\x88nnlich ist, und die Ehefrau (WIFE) weiblich.<CR>Die bevorzugte Reihenfolge "
        "der Kinder-Zeiger (CHIL) innerhalb des Familien-Datensatzes ist die chronologische nach "
        "Geburtsdatum der Kinder.",
    /* 434 */ "Der Personendatensatz (INDIVIDUAL_RECORD) ist eine Sammlung von bekannten oder "
        "ermittelten Fakten zu einer Person. Manchmal stammen die Fakten aus unterschiedlichen "
        "Quellen. Diese Form erlaubt die Dokumentation der jeweiligen Quelle, in der ein Fakt "
        "entdeckt wurde.<CR>Die normalen Abstammungsverbindungen werden durch Zeiger von der "
        "Person auf eine Familie durch entweder einen FAMC-Kennzeichen oder FAMS-Kennzeichen "
        "gezeigt. Das FAMC- Kennzeichen beinhaltet einen Zeiger auf eine Familie, in der die "
        "Person Kind ist. Das FAMS- Kennzeichen beinhaltet einen Zeiger auf eine Familie, in der "
        "die Person (Ehe-)Partner oder Elternteil ist. Die <<CHILD_TO_FAMILY_LINK>> Struktur "
        "entha\xCC\x88lt einen FAMC-Zeiger, der zwingend notwendig ist, um die Verbindung eines Kindes "
        "zu seinen Eltern zu dokumentieren. Die <<CHILD_TO_FAMILY_LINK>> Struktur zeigt zudem, "
        "ob es sich um eine biologische Verbindung, Adoption oder Siegelung "
        "handelt.<CR>Verbindungen zwischen einem Kind und der Familie, zu der es zum Zeitpunkt "
        "eines Ereignisses geho\xCC\x88rte, ko\xCC\x88nnen zusa\xCC\x88tzlich durch einen FAMC-Zeiger innerhalb der "
        "Ereignisstruktur angegeben werden. Beispielsweise kann ein FAMC-Zeiger innerhalb einer "
        "Adoption auf die Adoptivfamilie hinweisen. Biologische Eltern ko\xCC\x88nnen (optional) durch "
        "einen zusa\xCC\x88tzlichen FAMC-Zeiger innerhalb der Geburt angegeben werden.",
    /* 435 */ "Eine Referenz auf eine Multimediadatei wurde zur Struktur hinzugefu\xCC\x88gt. Es ko\xCC\x88nnen "
        "mehrere Referenzen angegeben werden, sodass mehrere Dateien gruppiert werden ko\xCC\x88nnen, "
        "und dabei den gleichen Kontext erhalten. Wenn man beispielsweise eine Klangdatei und "
        "ein Foto assoziieren mo\xCC\x88" "chte, wu\xCC\x88rde man jeweils die Datei referenzieren, und jeweils "
        "dessen Format im untergeordneten FORM-Kennzeichen angeben.",
    /* 436 */ "Bemerkungs-Datensätze enthalten Bemerkungen die eine beliebig lang sein und in mehreren "
        "Datensätzen benutzt werden können.",
    /* 437 */ "Das Quell-Archiv-Zitat (SOURCE_REPOSITORY_CITATION) wird innerhalb des "
        "Quell-Datensatzes benutzt, um auf den Namen und Adresse des Besitzers des "
        "Quelldokumentes hinzuweisen. Formaler und informeller Name des Archives werden im "
        "Quellarchiv-Datensatz (REPOSITORY_RECORD) gespeichert. Informelle Archive sind "
        "beispielsweise Eigentümer eines nicht publizierten Werkes oder einer seltenen "
        "publizierten Quelle, oder der Besitzer einer persönlichen Sammlung. Ein Beispiel "
        "hierfür wäre der Besitzer eines Familienstammbuches, welches unveröffentlichte "
        "genealogische Familieneinträge enthält. Formalere Archive, wie beispielsweise die "
        "Family History Library, sollten die Signatur der Quelle in diesem Archiv enthalten. Die "
        "Signatur der Quelle sollte mit einem untergeordneten CALN-Kennzeichen gespeichert "
        "werden. Systeme, die keine Archivnamen und –anschriften verwalten, sollten in einer "
        "Notiz (NOTE_STRUCTURE) verzeichnen, wo die zitierte Information im Archiv aufzufinden "
        "ist.",
    /* 438 */ "Quell-Datensa\xCC\x88tze werden benutzt, um eine bibliografische Beschreibung der zitierten "
        "Quelle zu liefern. (Siehe auch: <<SOURCE_CITATION>>-Unterstruktur, die einen Zeiger auf "
        "den Quell- Datensatz entha\xCC\x88lt.)",
    /* 439 */ "Der Verfasser-Datensatz (SUBMITTER_RECORD) identifiziert eine Person oder Organisation, "
        "die die Informationen der GEDCOM-U\xCC\x88" "bermittlung zusammengetragen haben. Es wird davon "
        "ausgegangen, dass alle Datensa\xCC\x88tze einer U\xCC\x88" "bermittlung von dem im Dateikopf genannten "
        "Verfasser zusammengestellt wurden, es sei denn, es wird innerhalb einzelner Datensa\xCC\x88tze "
        "durch SUBM auf einen anderen Verfasser-Datensatz verwiesen.",
    /* 440 */ "Das sendende System nutzt einen „Einreichungs-Datensatz“, um dem empfangenden System "
        "Instruktionen und Informationen zu u\xCC\x88" "bermitteln. TempleReady verarbeitet diese, um zu "
        "bestimmen, zu welchem Tempel die freigegebenen Datensa\xCC\x88tze weitergeleitet werden. Der "
        "Submissions-Datensatz wird auch fu\xCC\x88r die Kommunikation zwischen Ancestral File und "
        "TempleReady genutzt. Jede GEDCOM U\xCC\x88" "bertragung muss genau einen Submissions- Datensatz "
        "enthalten. Mehrere Einreichungen werden in separate GEDCOM-U\xCC\x88" "bermittlungen aufgetrennt.",
    /* 441 */ "_LOC-Datensätze gehören nicht zum GEDCOM-Standard. Sie sind eine Erweiterung, die es "
        "ermöglicht, zu Orten weitere Details (geografische Koordinaten, Postleitzahl, "
        "FOKO-Daten etc.) hinzuzufügen. Insbesondere Programme mit einer Ortsverwaltung "
        "profitieren und machen Gebrauch davon.",
    /* 442 */ "[ ANSEL | UTF-8 | UNICODE | ASCII ] (Zeichensatz) Ein kodierter Wert, der den "
        "Zeichensatz entha\xCC\x88lt, der fu\xCC\x88r die Interpretation dieser Daten benutzt wird. Derzeit "
        "ist der bevorzugte Zeichensatz ANSEL, welcher ASCII als Untermenge beinhaltet. UNICODE "
        "wird von den meisten Betriebssystemen nicht unterstu\xCC\x88tzt, daher werden GEDCOM-Dateien, "
        "die im UNICODE-Zeichensatz erzeugt wurden, fu\xCC\x88r eine Weile nur sehr eingeschra\xCC\x88nkt "
        "austauschbar sein. Letztendlich bieten sie aber die beno\xCC\x88tigte Flexibilita\xCC\x88t. Siehe "
        "Kapitel 3.<CR>Bemerkung: Der IBMPC Zeichensatz ist nicht erlaubt. Dieser Zeichensatz "
        "kann nicht richtig verarbeitet werden, ohne die Codepage zu kennen, die der Sender "
        "benutzt hat.",
    /* 443 */ "(Name des empfangenden Systems) Der Name des Systems, welches die GEDCOM-Datei "
        "verarbeiten soll. Der registrierte <RECEIVING_SYSTEM_NAME> fu\xCC\x88r alle "
        "GEDCOM-Einreichungen zur Familiengeschichtlichen Abteilung (der HLT) muss einer der "
        "folgenden sein:<CR>'ANSTFILE' fu\xCC\x88r Einreichungen zu Ancestral File.<CR>'TempleReady' "
        "fu\xCC\x88r Einreichungen zur Freigabe von Tempelverordnungen.",
    /* 444 */ "Der Verfasser-Datensatz (SUBMITTER_RECORD) identifiziert eine Person oder Organisation, "
        "die die Informationen der GEDCOM-U\xCC\x88" "bermittlung zusammengetragen haben. Es wird davon "
        "ausgegangen, dass alle Datensa\xCC\x88tze einer U\xCC\x88" "bermittlung von dem im Dateikopf genannten "
        "Verfasser zusammengestellt wurden, es sei denn, es wird innerhalb einzelner Datensa\xCC\x88tze "
        "durch SUBM auf einen anderen Verfasser-Datensatz verwiesen.",
    /* 445 */ "Das sendende System nutzt einen 'Einreichungs-Datensatz', um dem empfangenden System "
        "Instruktionen und Informationen zu u\xCC\x88" "bermitteln. TempleReady verarbeitet diese, um zu "
        "bestimmen, zu welchem Tempel die freigegebenen Datensa\xCC\x88tze weitergeleitet werden.",
    /* 446 */ "(Dateiname) Der Name der GEDCOM Datei. Wenn der Dateiname eine Erweiterung entha\xCC\x88lt, "
        "muss diese in der Form 'Dateiname.erw' angegeben werden.",
    /* 447 */ "(U\xCC\x88" "bertragung, Datum) Das Datum, an dem diese Datei erzeugt wurde.",
    /* 448 */ "(anerkannte System Identifikation) Ein System-identifizierender Name, der durch den "
        "GEDCOM-Registrierungsprozess vergeben wurde. Dieser Name muss eindeutig das Produkt von "
        "anderen unterscheiden. Leerzeichen innerhalb des Namens mu\xCC\x88ssen durch 0x5F (Unterstrich "
        "_) ersetzt werden, so dass ein Wort gebildet wird.",
    /* 449 */ "(Vervielfa\xCC\x88ltigungsrecht, GEDCOM Datei) Eine Aussage, die dafu\xCC\x88r beno\xCC\x88tigt wird, die "
        "Vervielfa\xCC\x88ltigungsrechte des Verfassers der GEDCOM-Datei zu schu\xCC\x88tzen.",
    /* 450 */ "Versionsnummer des verwendeten GEDCOM-Standards.",
    /* 451 */ "(Sprache des Textes) Die menschliche Sprache, in der die Datei verfasst wurde. Sie wird "
        "hauptsa\xCC\x88" "chlich dafu\xCC\x88r verwendet, sprachspezifische Sortierreihenfolgen und phonetische "
        "Namensgleichheiten zu berechnen.",
    /* 452 */ "(Ortshierarchie) Dies zeigt die gesetzliche Gebietsstruktur (Gemeinde, Kreis, "
        "Bundesland etc.), in einer Reihe von der niedrigsten zur ho\xCC\x88" "chsten Gerichtsbarkeit. Die "
        "einzelnen Gebietsebenen werden dabei durch Kommata getrennt, fehlt dabei ein Name, so "
        "wird dennoch ein Komma notiert. Wenn PLAC.FORM im Dateikopf (HEADER) der GEDCOM-Datei "
        "vorkommt, bedeutet dies, dass alle folgenden Ortsnamen dieser Struktur folgen, und das "
        "jede Strukturebene durch ein Komma beru\xCC\x88" "cksichtigt wird, unabha\xCC\x88ngig davon, ob diese "
        "namentlich bekannt ist. Wenn PLAC.FORM einem Ereignis untergeordnet ist, so "
        "u\xCC\x88" "berschreibt es die Bedeutung des PLAC.FORM im Dateikopf fu\xCC\x88r diesen Datensatz. Diese "
        "Nutzung ist nicht u\xCC\x88" "blich, und wird daher nicht empfohlen. Es sollte nur genutzt "
        "werden, wenn ein System eine u\xCC\x88" "bergeordnete Struktur seiner Ortsnamen besitzt.",
    /* 453 */ "(GEDCOM Inhaltsbeschreibung) Eine Notiz, die ein Benutzer eingibt, um den Inhalt einer "
        "Datei zu beschreiben, wie beispielsweise “Vor- und Nachfahren von”, so dass der "
        "Empfa\xCC\x88nger eine Vorstellung davon bekommt, welche Daten enthalten sind.",
    /* 454 */ "Analyse mit <VAR1> Fehlern abgeschlossen.",
    /* 455 */ "Die Adresszeilen beinhalten normalerweise den Adressaten und andere Straßen- und "
        "Ortsdaten, so dass sie zusammen eine Adresse formen, um die Voraussetzungen fu\xCC\x88r den "
        "Postversand zu erfu\xCC\x88llen.",
    /* 456 */ "(weitergeführter Text) Ein Indikator, dass weitere Daten zum übergeordneten Wert "
        "gehören.",
    /* 457 */ "(Adresszeile 1) Die erste Zeile der Adresse zur Indexierung. Dies ist der Wert der "
        "korrespondierenden Zeile aus dem ADDR-Kennzeichen der Adress-Struktur.",
    /* 458 */ "(Adresszeile 2) Die zweite Zeile der Adresse e zur Indexierung. Dies ist der Wert der "
        "korrespondierenden Zeile aus dem ADDR-Kennzeichen der Adress-Struktur.",
    /* 459 */ "(Adresse, Stadt) Der Name einer Stadt in der Adresse. Isoliert zur Sortierung oder "
        "Indexierung.",
    /* 460 */ "(Adresse, Staat) Der Name des Bundesstaates in der Adresse. Isoliert fu\xCC\x88r Sortierung "
        "und Indexierung.",
    /* 461 */ "(Adresse, Postleitzahl) Die Postleitzahl, wie sie von verschiedenen o\xCC\x88rtlichen Systemen "
        "zur Bearbeitung von Post genutzt wird. Isoliert zur Sortierung oder Indexierung.",
    /* 462 */ "(Adresse, Land) Der Name des der Adresse zugeho\xCC\x88rigen Landes. Isoliert durch einige "
        "Systeme zur Sortierung und Indexierung. Wird in den meisten Fa\xCC\x88llen zur automatischen "
        "Sortierung der Post genutzt.",
    /* 463 */ "Eine Telefonnummer.",
    /* 464 */ "(Adresszeile 3) Die erste Zeile der Adresse zur Indexierung. Dies ist der Wert der "
        "korrespondierenden Zeile aus dem ADDR-Kennzeichen der Adress-Struktur.",
    /* 465 */ "(Adresse, Email) Eine Adresse fu\xCC\x88r elektronische Post, die zur Kontaktaufnahme genutzt "
        "werden kann, wie beispielsweise eine E-Mail Adresse.",
    /* 466 */ "(Adresse, Fax) Eine Telefax-Telefonnummer, an die ein Faximile gesendet werden kann.",
    /* 467 */ "(Adresse, Web Seite) Die Adresse der WWW-Seite.",
    /* 468 */ "Die Konvertierung von ANSEL in UTF-8 dauert verhältnismässig lange.",
    /* 469 */ "Im Header wird die Bemerkung 'Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem "
        "Programm Varnolt in UTF-8 geändert.' hinzugefügt.",
    /* 470 */ "Der bisherige Dateiname wird um den Zusatz '_UTF-8' erweitert, die Endung bleibt "
        "unverändert. So wird aus 'muster.ged' der Dateiname 'muster_UTF-8.ged'.",
    /* 471 */ "Kalenderangabe unbekannt.",
    /* 472 */ "Im HEADER_RECORD ist die Angabe '<VAR1>' nur einmal zulässig.",
    /* 473 */ "Fehler in HEAD-Record",
    /* 474 */ "Im HEADER_RECORD ist unter '<VAR1>' die Angabe '<VAR2>' nur einmal zulässig.",
    /* 475 */ "Im HEADER_RECORD ist unter '<VAR1>' die Angabe '<VAR2>' nur dreimal zulässig.",
    /* 476 */ "Die Angabe der GEDCOM-Version (VERS) fehlt.",
    /* 477 */ "Die Angabe der GEDCOM-Form (FORM) fehlt.",
    /* 478 */ "Im Header fehlt zu PLAC die PLACE_HIERARCHY (FORM)",
    /* 479 */ "Im Header fehlt die Angabe zum Submitter (SUBM)",
    /* 480 */ "Im Header fehlt die Angabe zur Zeichencodierung (CHAR)",
    /* 481 */ "Im Header fehlen die Angaben zu GEDCOM-Version und -Form (GEDC)",
    /* 482 */ "Eine nicht offizielle GEDCOM-Version 5.5.5 wurde erkannt. Prüfung wird nach GEDCOM "
        "5.5.1 durchgeführt.",
    /* 483 */ "Nicht unterstützte GEDCOM-Version. Prüfung wird nach GEDCOM 5.5.1 durchgeführt.",
    /* 484 */ "Im FAM_RECORD ist unter '<VAR1>' die Angabe '<VAR2>' nur einmal zulässig.",
    /* 485 */ "In der FAMILY_EVENT_STRUCTURE ist <VAR1> nur einmal zulässig.",
    /* 486 */ "Im FAMILY_EVENT_DETAIL fehlt die Angabe zu AGE unter WIFE.",
    /* 487 */ "Im FAMILY_EVENT_DETAIL fehlt die Angabe zu AGE unter HUSB.",
    /* 488 */ "Zum Kennzeichen <VAR1> fehlt die Angabe der Himmelsrichtung.",
    /* 489 */ "Angaben zum Breitengrad dürfen nicht größer als 90 sein.",
    /* 490 */ "Zum Kennzeichen <VAR1> sind maximal 6 Nachkommastellen sinnvoll.",
    /* 491 */ "Angaben zum Längengrad dürfen nicht größer als 180 sein.",
    /* 492 */ "Datumsangaben vor unserer Zeitrechnung (B.C.) dürfen nur die Jahresangabe enthalten.",
    /* 493 */ "Das Kennzeichen '<VAR1>' ist in GEDCOM 5.5 unzulässig.",
    /* 494 */ "Angabe FORM MULTIMEDIA_FORMAT fehlt",
    /* 495 */ "Angabe FILE MULTIMEDIA_FILE_REFERENCE fehlt",
    /* 496 */ "Fehler in Record ",
    /* 497 */ "Hinweis zu individuellen Kennzeichen",
    /* 498 */ "Hinweis zu Erweiterungen nach GEDCOM-L",
    /* 499 */ "GEDCOM-L ist der Zusammenschluss von Entwicklern namhafter Genealogieprogramme, die "
        "sich um die Weiterentwicklung von GEDCOM bemühen.<CR><CR>In der dazu "
        "angelegten<CR>Mailingliste https://list.genealogy.net/mailman/listinfo/gedcom-l<CR>diskut"
        "ieren Sie wünschenswerte Erweiterungen sowie unklare Punkte der GEDCOM-Dokumentation "
        "und stimmen eine einheitlichen Export ab.<CR><CR>Die Ergebnisse der gemeinsam "
        "erarbeiteten Beschlüsse tragen deutlich zu einem problemfreieren Datenaustausch der "
        "Anwender bei und sind unter https://wiki.genealogy.net/Kategorie:GEDCOM-Tag "
        "dokumentiert.<CR><CR>Nachfolgend eine Liste der beteiligten Programme (Stand 2021):",
    /* 500 */ "Alle Zeilen mit individuellen Kennzeichen gemäß GEDCOM-L entfernen",
    /* 501 */ "Alle Zeilen mit Kennzeichen '<VAR1>' entfernen",
    /* 502 */ "Angabe zu AGE korrigieren (wenn möglich)",
    /* 503 */ "Alle Angaben zu AGE korrigieren (wenn möglich)",
    /* 504 */ "Änderung aller fehlerhaften Altersangaben!",
    /* 505 */ "Alle Zeilen mit Altersangaben, die nicht dem GEDCOM-Standard entsprechen werden "
        "verändert. Dazu werden Annahmen gemacht, die nicht zwingend korrekt sein müssen. "
        "Überprüfen Sie die Änderungen zu AGE!",
    /* 506 */ "Analyse automatisch starten",
    /* 507 */ "Die Analyse wird sofort nach dem Laden einer GEDCOM-Datei gestartet.",
    /* 508 */ "Angabe '<VAR1>' hinter MEDI nicht zulässig.",
    /* 509 */ "Angabe '<VAR1>' hinter STAT (CHILD_LINKAGE_STATUS) nicht zulässig.",
    /* 510 */ "Die Zeichenkodierung stimmt nicht mit der Angabe in HEAD.CHAR überein.",
    /* 511 */ "Das Kennzeichen '<VAR1>' hat keinen Wert und keine Unterstruktur.",
    /* 512 */ "Die Angabe zu <DATE_VALUE>ist unzulässig.",
    /* 513 */ "Die Angabe zu <DATE_LDS_ORD> ist unzulässig.",
    /* 514 */ "Die Angabe zu <PUBLICATION_DATE> ist unzulässig.",
    /* 515 */ "Die Angabe zu <TRANSMISSION_DATE> ist unzulässig.",
    /* 516 */ "Die Angabe zu <DATE_PERIOD> ist unzulässig.",
    /* 517 */ "Zum Kennzeichen '<VAR1>' wurden keine Daten angegeben.",
    /* 518 */ "Fehlerbehandlung",
    /* 519 */ "Fehler in der Routine",
    /* 520 */ "Fehlermeldung",
    /* 521 */ "unbekannter Fehler",
    /* 522 */ " an Position <VAR1> in der Fehlerbehandlung! Bitte unbedingt die Nummer des Fehlers an "
        "den Entwickler melden!",
    /* 523 */ "Der Beginn eines neuen Datensatzes enthält eine Querverweis-ID, die nicht in @-Zeichen "
        "eingeschlossen ist.",
    /* 524 */ "Eine Querverweis-ID darf nicht mit @# beginnen.",
    /* 525 */ "Die Zeichen '!' und ':' sind in der Querverweis-ID für zukünftige Erweiterungen "
        "reserviert.",
    /* 526 */ "Erweiterungen nach GEDCM-L Addendum  berücksichtigen.",
    /* 527 */ "GEDCOM-Zeilen dürfen nicht mit Leerzeichen beginnen.",
    /* 528 */ "Die Ebenennummer muss eine Zahl im Bereich 0-99 sein.",
    /* 529 */ "Datensatz-ID mehrfach vorhanden",
    /* 530 */ "_LOC-Record",
    /* 531 */ "_LOC-Records sind GEDCOM-L Addendum definiert.",
    /* 532 */ "Unter _STAT darf es das Kennzeichen <VAR1> nur einmal geben.",
    /* 533 */ "Im LOCATION_RECORD ist die Angabe _GOVTYPE nur einmal zulässig.",
    /* 534 */ "HEAD-Record",
    /* 535 */ "Im HEAD-Record isind unter NOTE nur CONT und CONC zulässig.",
    /* 536 */ "In der <ADDRESS_STRUCTURE> ist die Angabe '<VAR1>' nur zulässig, wenn eine ADDRESS_LINE "
        "(ADDR) angegeben ist.",
    /* 537 */ "Die Angabe zu _GODP darf lediglich einen textlichen Hinweis auf den Paten enthalten. "
        "Für Verweise auf andere Datensätze ist ASSO zu nutzen.",
    /* 538 */ "Für die vorhandene Zeichencodierung UTF-8 fehlt das Byte Order Mark (BOM).",
    /* 539 */ "Für die Kennzeichen FACT und IDNO ist eine TYPE-Angabe vorgeschrieben.",
    /* 540 */ "Zum Kennzeichen _PRIM ist nur der Parameter 'Y' zulässig.",
    /* 541 */ "Der Rufname muss Bestandteil von NAME oder GIVN sein.",
    /* 542 */ "In der <PLACE_STRUCTURE> ist die Angabe DATE unter _POST nur einmal zulässig.",
    /* 543 */ "In der <PLACE_STRUCTURE> ist die Angabe _MAIDENHEAD nur einmal zulässig.",
    /* 544 */ "In der <PLACE_STRUCTURE> ist die Angabe _GOV nur einmal zulässig.",
    /* 545 */ "In der <PLACE_STRUCTURE> ist die Angabe _LOC nur einmal zulässig.",
    /* 546 */ "Allgemeiner Fehler",
    /* 547 */ "Die Zeigerlänge von maximal 22 Zeichen wurde überschritten.",
    /* 548 */ "Die Angabe zu HIERARCHICAL_RELATIONSHIP ist unzulässig.",
    /* 549 */ "Die Angabe zu TYPE_OF_DEMOGRAPICAL_DATA ist unzulässig.",
    /* 550 */ "Checksumme der _UID fehlerhaft.",
    /* 551 */ "Die _UID ist nicht 36 Zeichen lang.",
    /* 552 */ "Analyse ohne Fehler beendet.",
    /* 553 */ "Varnolt kann keine Ordner verarbeiten.",
    /* 554 */ "Die Dateiendung lautet nicht '.ged'.",
    /* 555 */ "Nur Ebene 0 färben",
    /* 556 */ "Im Hauptfenster werden nur GEDCOM-Zeilen der Ebene 0 eingefärbt. Alle anderen Zeilen "
        "haben weißen Hintergrund.",
    /* 557 */ "Bunt.",
    /* 558 */ "Stellt ein butes Farbset ein.",
    /* 559 */ "Grau",
    /* 560 */ "Stellt ein graues Farbset ein.",
    /* 561 */ "Das Kennzeichen <VAR1> erlaubt keine Unterstruktur.",
    /* 562 */ "Neu laden",
    /* 563 */ "Aktualisieren",
    /* 564 */ "Es existiert eine neuere Sprachdatei.",
    /* 565 */ "Wenn Sie keine Änderungen an der Sprachdatei vorgenommen haben, sollten Sie die "
        "Sprachdatei aktualisieren.",
    /* 566 */ "Das Kennzeichen zur Festlegung des Datensatzes fehlt.",
    /* 567 */ "GEDCOM-Zeile darf nicht mit Leerzeichen enden.",
    /* 568 */ "GEDCOM-Wert darf nicht mit Leerzeichen beginnen.",
    /* 569 */ "Die APPROVED_SYSTEM_ID darf keine Leerzeichen enthalten.",
    /* 570 */ "Das Kennzeichen zur Festlegung des Datensatzes ist unbekannt.",
    /* 571 */ "Leerzeichen am Zeilenende entfernen.",
    /* 572 */ "Fehlerhafte Leerzeichen am Zeilenende überall entfernen.",
    /* 573 */ "Alle Zeilen mit Kennzeichen '<VAR1>' aus GEDCOM-Datei entfernen (incl. Unterstruktur)",
    /* 574 */ "Die GEDCOM-Zeile hat mehr als die zulässigen 255 Zeichen.",
    /* 575 */ "Hinter dem Kennzeichen NOTE ist ein <SUBMITTER_TEXT> zwingend anzugeben.",
    /* 576 */ "<VAR1>-Record ohne Unterstruktur ist nicht zulässig.",
    /* 577 */ "Die Angabe zu <NAME_TEXT> ist leer.",
    /* 578 */ "Die Angabe zu NAME darf maximal zwei / enthalten.",
    /* 579 */ "Das Kennzeichen '<VAR1>' enthält unzulässige Zeichen.",
    /* 580 */ "Elternverweis auf <VAR1> in FAM-Record <VAR2> nicht gefunden.",
    /* 581 */ "Im <EVENT_DETAIL> ist die Angabe _WITN nur einmal zulässig.",
    /* 582 */ "Die Angabe von _GODP unter <VAR1> ist nur einmal zulässig.",
    /* 583 */ "Im MULTIMEDIA_LINK ist die Angabe <VAR1> nur einmal zulässig.",
    /* 584 */ "Eine _UID ist nur auf Ebene 1 zulässig.",
    /* 585 */ "PERSONAL_NAME_PIECES sind in der  PERSONAL_NAME_STRUCTURE nur einmal zulässig.",
    /* 586 */ "PERSONAL_NAME_PIECES sind unter  <VAR1> nur einmal zulässig.",
    /* 587 */ "Diese Funktion dient dazu, die geladene GEDCOM-Datei zu anonymisieren um sie zur "
        "Fehleranalyse datenschutzkonform an Dritte weitergeben zu können. Die Struktur der "
        "Datei bleibt dabei erhalten.",
    /* 588 */ "Optionen",
    /* 589 */ "Vornamen (NAME incl. NPFX, GIVN, NICK, SPFX, NSFX und _RUFNAME)",
    /* 590 */ "Nachnamen (NAME incl. SURN)",
    /* 591 */ "Datumsangaben (DATE)",
    /* 592 */ "Bemerkungen (NOTE incl. CONT und CONC)",
    /* 593 */ "Beruf (OCCU)",
    /* 594 */ "Dateinamen (OBJE.FILE)",
    /* 595 */ "Nach",
    /* 596 */ "Start",
    /* 597 */ "Anonymisieren",
    /* 598 */ "Datei existiert nicht oder Zugriff nicht möglich.",
    /* 599 */ "Das Bild muss mindestens einen Pixel breit und hoch sein.",
    /* 600 */ "Für die Flagge bitte ein JPEG-Bild mit der Endung .jpg auswählen.",
    /* 601 */ "Die Zeile enthält ein unzulässiges Zeichen (ASCII-Wert: <&h20).",
    /* 602 */ "Die Zeile enthält ein unzulässiges Tabulator Zeichen (ASCII-Wert: 9)",
    /* 603 */ "Aufbau der GEDCOM-Zeilen vorzeitig beenden?",
    /* 604 */ "Aufbau der GEDCOM-Zeilen abgebrochen.",
    /* 605 */ "Neu",
    /* 606 */ "Bild für Flagge laden",
    /* 607 */ "Flagge",
    /* 608 */ "Texte",
    /* 609 */ "Kein Schreibzugriff auf Programmverzeichnis.",
    /* 610 */ "Zeilenumbruch",
    /* 611 */ "Datei konnte nicht geöffnet werden",
    /* 612 */ "Die Konvertierung von Ansel-Dateien dauert mitunter sehr(!) lange. Haben Sie "
        "entsprechend Geduld.",
    /* 613 */ "Sollen die veränderten Daten übernommen werden?",
    /* 614 */ "Übernehmen",
    /* 615 */ "Nicht übernehmen",
    /* 616 */ "Die Angabe zu <ENTRY_RECORDING_DATE> ist unzulässig.",
    /* 617 */ "Vater",
    /* 618 */ "Mutter",
    /* 619 */ "Programmname",
    /* 620 */ "Autor / Kontakt",
    /* 621 */ "Link",
    /* 622 */ "Mehr",
    /* 623 */ "Language-Editor",
    /* 624 */ "Reguläre Ausdrücke",
    /* 625 */ "Zeichenerklärung",
    /* 626 */ "Beispiele",
    /* 627 */ "Zeichen",
    /* 628 */ "Bedeutung",
    /* 629 */ "Findet jedes Zeichen außer Zeilenvorschub (newline)",
    /* 630 */ "Findet jedes einzelne Zeichen im Set",
    /* 631 */ "Findet jedes einzelne Zeichen, das nicht im Set ist",
    /* 632 */ "Findet eine Zahl. Das gleiche wie [0-9]",
    /* 633 */ "Findet eine Nicht-Zahl. Das gleiche wie [^0-9]",
    /* 634 */ "Findet ein alphanumerisches (Wort-)Zeichen — [a-zA-Z0-9_]",
    /* 635 */ "Findet ein nicht-alphanumerisches (Wort-)Zeichen [^a-zA-Z0-9_]",
    /* 636 */ "Findet ein Steuerzeichen (Leerzeichen, Tab, Zeilenvorschub, etc.)",
    /* 637 */ "Findet ein Nicht-Steuerzeichen",
    /* 638 */ "Findet einen Zeilenvorschub",
    /* 639 */ "Findet ein Return",
    /* 640 */ "Findet ein Tab",
    /* 641 */ "Findet ein Meta-Zeichen (z.B., \\, ., |)",
    /* 642 */ "Wird zum Erzeugen von Unterausdrücken verwendet.",
    /* 643 */ "Findet 0 oder 1 x, wobei x ein beliebiger Buchstabe ist",
    /* 644 */ "Findet 0 oder mehr x, wobei x ein beliebiger Buchstabe ist",
    /* 645 */ "Findet 1oder mehr x, wobei x ein beliebiger Buchstabe ist",
    /* 646 */ "Muss mindestens m, aber darf nicht häufiger als n vorkommen",
    /* 647 */ "Findet alles von a, b und c in dieser Reihenfolge",
    /* 648 */ "Findet eines von a, b oder c",
    /* 649 */ "Findet eine Wortgrenze (nur außerhalb von [ ])",
    /* 650 */ "Wahr am Anfang einer Zeile",
    /* 651 */ "Wahr am Ende einer Zeile",
    /* 652 */ "Alle Zeichen die im Eingabefeld für den Suchbegriff nicht schwarz dargestellt werden "
        "haben bei der Suche eine besondere Bedeutung.",
    /* 653 */ "Wenn Sie sich dieser Bedeutung nicht klar sind und nach einem dieser roten oder blauen "
        "Zeichen suchen möchten, müssen Sie dem Zeichen ein \\ (Backslash) voran stellen.",
    /* 654 */ "Folgende Zeichen haben eine besondere Bedeutung:",
    /* 655 */ "Ausführlich wird die Suche mit regulären Ausdrücken (regular expressions) im Handbuch "
        "beschrieben. Unter 'Zeichenerklärung' werden die Sonderzeichen kurz erläutert, unter "
        "'Beispiele' finden Sie ein paar Beispielsuchworte und die Erklärung, was gefunden wird.",
    /* 656 */ "Findet: Meier, Dammeier, Meierahrend",
    /* 657 */ "Findet alle Namen die auf 'meier' enden.",
    /* 658 */ "Findet alle Namen die mit 'Meier' beginnen.",
    /* 659 */ "Findet genau den Namen Meier",
    /* 660 */ "Findet: Mair, Meir, Mayr, Meyr, Maier, Meier, Mayer, Meyer und Namen die diese Worte "
        "enthalten.",
    /* 661 */ "Findet alle Texte die Meier oder Schulz als Wort oder Wortteil enthalten.",
    /* 662 */ "Findet alle Texte die Meier oder Schulz als Wort enthalten.",
    /* 663 */ "Keine Beachtung von Groß- und Kleinschreibung!",
    /* 664 */ "Es wurden <VAR1> Zeilen mit Zeichen gefunden, die nicht der angegebenen Zeichenkodierung "
        "entsprechen (Zeile <VAR2>). Diese Zeichen werden als '�' angezeigt.",
    /* 665 */ "<VAR1> Zeilen enthalten Zeichen, die nicht der angegebenen Zeichenkodierung entsprechen. "
        "Beim Speichern werden sie durch '�' ersetzt und gehen verloren. Trotzdem speichern?",
    /* 666 */ "Bitte geben Sie der Sprache einen Namen: Die Sprachdatei wird nach ihr benannt.",
    /* 667 */ "Der Sprachname '<VAR1>' enthält '/' oder '\\', die in einem Dateinamen nicht stehen dürfen.",
    /* 668 */ "Der Sprachname enthält ein NUL-Zeichen, das in einem Dateinamen nicht stehen darf.",
    /* 669 */ "Der Sprachname '<VAR1>' beginnt mit '.': Die Sprachdatei wäre damit versteckt.",
    /* 670 */ "Die Suche wurde abgebrochen: Das Suchmuster ist für diese Datei zu aufwendig.",
    /* 671 */ "Ungültige Bytes für <VAR1> in Zeile <VAR2>. Datei nicht bearbeitet",
    /* 672 */ "Kodierung <VAR1> erkannt und konvertiert",
    /* 673 */ "Datei '<VAR1>' konnte nicht gesichert werden: <VAR2>",
    /* 674 */ "Bytes, die in <VAR1> nicht gültig sind, ab Zeile <VAR2> als ISO Latin 1 gelesen",
    /* 675 */ "Originaldateien, die durch ihre Kopien ersetzt würden: <VAR1>",
    /* 676 */ "Diese Zeile ist zu lang, um sie hier zu bearbeiten. Sie bleibt, wie sie ist.",
    /* 677 */ "Nicht konvertierte Dateien: <VAR1>",
    /* 678 */ "'<VAR1>' nicht konvertiert: <VAR2>",
    /* 679 */ "Die Datei endet in ihrem Header. Datei nicht bearbeitet",
    /* 680 */ "Abgebrochen. Datei nicht gesichert",
    /* 681 */ "Der eingefügte Text war länger, als das Feld aufnehmen kann. Nur die ersten <VAR1> Zeichen wurden eingefügt.",
    /* 682 */ "die Kopie würde '<VAR1>' ersetzen, ein Original, dessen Inhalt dann in keiner Datei mehr stünde",
    /* 683 */ "Der Eintrag, für den der Befehl gewählt wurde, steht nicht mehr in der Liste. Es wurde nichts geändert.",
    /* 684 */ "Es wurde nichts ersetzt: Das Ergebnis wäre größer als 4 GB, die größte Datei, mit der Varnolt arbeiten kann.",
    /* 685 */ "Dieser Text ist zu lang, um ihn hier zu bearbeiten. Er bleibt, wie er ist.",
    /* 686 */ "keine gewöhnliche Datei",
    /* 687 */ "Verknüpfung, die ins Leere führt",
    /* 688 */ "Verknüpfungen im Kreis",
    /* 689 */ "ist ein Ordner",
    /* 690 */ "nicht (mehr) vorhanden",
    /* 691 */ "kann nicht gelesen werden",
    /* 692 */ "Ordner kann nicht gelesen werden",
    /* 693 */ "Rest eines abgebrochenen Schreibvorgangs",
    /* 694 */ "kann nicht geschrieben werden",
    /* 695 */ "kein Platz mehr auf dem Datenträger",
    /* 696 */ "größer, als eine Datei hier sein darf",
    /* 697 */ "nicht genug Arbeitsspeicher",
    /* 698 */ "Verknüpfung führt aus dem Zielordner hinaus, nach '<VAR1>'",
    /* 699 */ "unerwarteter Fehler",
};
// The array takes its length from its initialisers, while GermanText and SetLanguages use
// kGermanTextCount as their bound, so the two must agree or they would read past the end or leave
// the last texts unreachable. With entries 0 to 699 the count is 700, and each added text needs
// the count raised by one. The check also catches a forgotten comma: two texts would merge into
// one and leave 699 entries. It can't notice two swapped entries. Equal wordings, such as 27 and
// 412 ("Beenden") or 88 and 401, are separate numbers and both count.
static_assert(std::size(kGermanTexts) == kGermanTextCount);

}  // namespace

// Looks a text up by number straight in the built-in table, without going through the list that
// SetLanguages fills, so the answer is the German wording whatever that list holds at the moment.
// The view points into string literals, which live as long as the program; a caller may keep it
// without copying. Placeholders such as <VAR1> and <CR> come back exactly as written in the table,
// because nothing is substituted here, and the doubled, leading or trailing blanks are returned as
// well.
std::string_view GermanText(int n) {
  // Both ends need testing because n is signed and the array access below checks nothing: -1 and
  // 700 are refused, 0 and 699 are the outermost numbers accepted. An unknown number is answered
  // with an empty view rather than an error, so a caller can't tell a wrong number from an empty
  // text except by knowing the range. The data pointer of that default view is null, so it must
  // not be handed to code that expects a C string; go by its size instead.
  if (n < 0 || n >= kGermanTextCount) return {};
  // Copies only a pointer and a length, not the characters. The length counts bytes, not letters:
  // text 22, "OK", has size 2, while "Über" in text 3 has size 5 in UTF-8, since the Ü takes two
  // bytes. An umlaut written decomposed, as in "wu\xCC\x88rde" of text 433, takes three bytes (u
  // plus two for U+0308), so it doesn't compare equal byte by byte to the same word typed with a
  // single ü.
  return kGermanTexts[n];
}

// Puts the interface language back to the built-in German by overwriting the editable list entry
// by entry and then publishing it. The order matters: the list is first made large enough, then
// filled, and published only at the end. Calling it again writes the same texts to the same
// numbers, so repeating it does no harm to the German entries, but a translation that was in the
// list under numbers 0 to 699 is lost, so whoever still needs it must save it before the call.
void SetLanguages() {
  // Bound as a reference on purpose: the resize and the assignments below have to reach the list
  // that EditLanguageStrings hands out. Declared as a plain TextList, this would fill a local copy
  // that disappears at the end of the function, and the publishing step would see none of the
  // German texts.
  TextList& table = EditLanguageStrings();
  // Only ever grows the list, so that the loop can assign by index to entries that already exist.
  // A list of 650 entries becomes 700 long; one of 720 keeps its length, and its entries 700 to
  // 719 stay as they are, because the loop doesn't reach them either. Resizing without the test
  // would cut those extra entries off. The cast brings the count to the unsigned type of size(),
  // avoiding a comparison between signed and unsigned values.
  if (table.size() < static_cast<std::size_t>(kGermanTextCount)) table.resize(kGermanTextCount);
  // Writes each number from 0 to 699 without looking at what the entry held, so no text of a
  // previously loaded language survives among the German ones. The same n indexes both sides,
  // which keeps the numbering of the list identical to that of the table. Reading kGermanTexts
  // directly is enough here: the loop bound is the count that the static_assert ties to the
  // array's length, so the range test of GermanText would add nothing. The cast can't change a
  // value, since n starts at 0 and only rises.
  for (int n = 0; n < kGermanTextCount; ++n) table[static_cast<std::size_t>(n)] = kGermanTexts[n];
  // Has to come after the loop, so that what is published is the complete German set; called
  // earlier, it would run while the list still mixed German entries with those of the language
  // before. Should growing the list or an assignment throw, for instance for want of memory, this
  // line isn't reached: the editable list may then be partly German, but this function has
  // published nothing. A new step that changes entries of the list belongs above this call.
  PublishLanguageStrings();
}

}  // namespace vnt
