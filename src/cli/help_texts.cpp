// The help texts of the subcommands.
#include <string_view>

#include "cli/subcommands.h"

namespace kviro::cli {

namespace {

constexpr const char* kOverview =
    "Underkommandoer (uden dem starter den interaktive simulator):\n"
    "  kviro PROGRAM                  start simulatoren med PROGRAM indlæst\n"
    "  kviro run PROGRAM [...]        kør et program uden skærm\n"
    "  kviro test CASES PROGRAM...    afprøv programmer mod testtilfælde (til bedømmelse)\n"
    "  kviro asm KILDE [-o PROGRAM]   oversæt assemblerkilde til en programfil\n"
    "  kviro dis PROGRAM              vis en programfil som assemblerkilde\n"
    "  kviro help UNDERKOMMANDO       hjælp til en underkommando (også: kviro run --help)\n";

constexpr const char* kRunHelp =
    "Brug: kviro run PROGRAM [--input LISTE] [--max-steps N] [--trace FIL] [--save FIL]\n"
    "\n"
    "Indlæser PROGRAM som Load og udfører det fra dets P uden skærm.\n"
    "\n"
    "  --input LISTE    tal til IND, hele tal -9999..9999 adskilt af komma eller\n"
    "                   mellemrum (\"3,4,-5\" eller \"3 4 -5\"); uden den læser IND\n"
    "                   en linje ad gangen fra standardinddata\n"
    "  --max-steps N    højst N instruktioner (standard 10000000)\n"
    "  --trace FIL      skriv en linje pr. instruktion (\"-\": standardfejl): skridt,\n"
    "                   P, ordet, mnemonik og adresse, A bagefter og cellen der blev\n"
    "                   skrevet (\"-\" for standarduddata); skrives sikkert og må\n"
    "                   ikke være PROGRAM eller --save-filen; fylder ca. 35 byte pr.\n"
    "                   skridt (10000000 skridt: ca. 350 MB), så sæt --max-steps\n"
    "  --save FIL       gem sluttilstanden som programfil (sikkert, som Save)\n"
    "\n"
    "En linje fra standardinddata læses som IND-feltet: \"+7\" giver 7, \"-\" giver 0,\n"
    "99999 giver 9999.\n"
    "UD skriver tallet på standarduddata, en linje hver; division med 0 skriver\n"
    "\"DIVISION MED 0\".\n"
    "\n"
    "Afslutningskode: 0 ved STOP, 3 ved division med 0, 4 når input slipper op\n"
    "ved IND, 5 efter --max-steps instruktioner, 1 når en fil ikke kan læses,\n"
    "afvises eller ikke kan skrives, 2 ved fejl i kommandolinjen eller input der\n"
    "ikke er et helt tal.\n";

constexpr const char* kTestHelp =
    "Brug: kviro test CASES PROGRAM... [--json] [--csv FIL] [--for-students]\n"
    "                 [--verbose] [--jobs N]\n"
    "\n"
    "Kører hvert PROGRAM forfra for hvert testtilfælde i CASES. Et PROGRAM er en\n"
    "programfil (*.KVR) eller en assemblerkilde (*.kvs), som først oversættes; en\n"
    "kilde med fejl får sin egen dom med oversætterens fil:linje:kolonne-linjer.\n"
    "En mappe står for programfilerne og kilderne i den, ordnet efter navn.\n"
    "\n"
    "CASES har et tilfælde pr. linje: input, \"->\", forventet output:\n"
    "  3 4 -> 7\n"
    "  -> 1 2 3                 (et program der ikke læser noget)\n"
    "  5 0 -> DIVISION MED 0    (division med 0 som forventet slutning)\n"
    "  A=5 @20=3 -> @21=8 A=8   (før \"->\": A og celle 20 sættes før kørslen;\n"
    "                            efter: celle 21 og A skal have værdierne bagefter)\n"
    "  hidden 9 9 -> 18         (skjult: --for-students viser kun, om det bestod)\n"
    "  # kommentar\n"
    "  max-steps 50000          (grænsen for tilfældene herefter; standard 10000000)\n"
    "Hvert tal er et helt tal -9999..9999 (en celle 0..99); alt andet, fx 3-4,\n"
    "12345 eller -, er en fejl med fil:linje:kolonne, og intet afprøves.\n"
    "\n"
    "For hvert program en linje med antal (\"PROG.KVR: 5 af 6 bestået\") og en\n"
    "indrykket linje for hvert tilfælde der fejlede, med dets linjenummer i CASES.\n"
    "Når kørslen ikke slutter af sig selv: input slap op (IND'ens celle og\n"
    "adresse), stoppet ved grænsen (output indtil da, og om programmet beviseligt\n"
    "er i en løkke) eller rigtigt output, men stoppede ikke. Ellers, i denne orden:\n"
    "division med 0 der ikke var ventet, forkert output, forkert indhold efter\n"
    "kørslen (celler og A), for meget input. Til sidst \"N bestået, M fejlet\".\n"
    "\n"
    "  --json          rapporten som JSON: hvert tilfælde med input, ventet og\n"
    "                  faktisk output, antal skridt og dom\n"
    "  --csv FIL       også en tabel (CSV) med en række pr. program: bestået,\n"
    "                  fejlet, i alt og det første fejlede tilfælde; skrives\n"
    "                  sikkert; \"-\": tabellen på standarduddata i stedet for\n"
    "                  rapporten\n"
    "  --for-students  en rapport eleverne må se: skjulte tilfælde viser kun, om\n"
    "                  de bestod\n"
    "  --verbose       også beståede tilfælde, og antal skridt for hvert\n"
    "  --jobs N        højst N programmer ad gangen (standard: antal processorer)\n"
    "\n"
    "Afslutningskode 0 kun når alle bestod, 1 når nogen fejlede, et program ikke\n"
    "kan læses eller oversættes, eller en rapport ikke kan skrives, 2 ved fejl i\n"
    "kommandolinjen eller i CASES (også en CASES uden tilfælde).\n";

constexpr const char* kAsmHelp =
    "Brug: kviro asm KILDE [-o PROGRAM]\n"
    "\n"
    "Oversætter assemblerkilde til en programfil (KILDE \"-\": standardinddata, -o -:\n"
    "standarduddata; uden -o skrives KILDE med endelsen .KVR). En instruktion eller et\n"
    "tal pr. linje:\n"
    "  loop:  HENT tal      ; valgfri etiket, mnemonik, adresse (tal eller etiket)\n"
    "         STOP          ; STOP og TOM kan udelade adressen\n"
    "  tal:   0             ; et tal alene er data\n"
    "  P=loop  A=0          ; sætter P og A\n"
    "  @ 50                 ; det følgende placeres fra adresse 50\n"
    "Mnemonikker og etiketter skelner ikke store og små bogstaver. Celler der ikke\n"
    "placeres er 0. Fejl vises som fil:linje:kolonne: besked; ved fejl skrives\n"
    "intet. Programfilen skrives sikkert, som Save.\n"
    "\n"
    "Afslutningskode: 0 når filen er skrevet, 1 ved fejl i kilden eller ved\n"
    "skrivning, 2 ved fejl i kommandolinjen.\n";

constexpr const char* kDisHelp =
    "Brug: kviro dis PROGRAM\n"
    "\n"
    "Skriver programfilen (\"-\": fra standardinddata) som assemblerkilde på\n"
    "standarduddata: A og P først, så hver celle med adresse og værdi som\n"
    "kommentar, som mnemonik og adresse hvor værdien er en instruktion (op-kode\n"
    "0..12, ikke negativ), ellers som tal.\n"
    "\"kviro dis P.KVR | kviro asm - -o Q.KVR\" giver en Q.KVR lig med P.KVR.\n"
    "\n"
    "Afslutningskode: 0, eller 1 når filen ikke kan læses eller afvises.\n";

constexpr const char* kHelpHelp =
    "Brug: kviro help [UNDERKOMMANDO]\n"
    "\n"
    "Viser hjælpen til en underkommando: run, test, asm, dis.\n";

}  // namespace

const char* SubcommandOverview() {
  return kOverview;
}

const char* SubcommandHelp(std::string_view name) {
  if (name == "run") return kRunHelp;
  if (name == "test") return kTestHelp;
  if (name == "asm") return kAsmHelp;
  if (name == "dis") return kDisHelp;
  if (name == "help") return kHelpHelp;
  return nullptr;
}

}  // namespace kviro::cli
