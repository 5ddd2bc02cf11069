// The help texts of the subcommands, in the language chosen.
#include <string_view>

#include "cli/subcommands.h"
#include "core/texts.h"

namespace kviro::cli {

namespace {

// Holds the Danish help texts of the command line and hands them out by subcommand name. The texts
// are compile-time constants wrapped in N_, so no language is chosen while they are initialised;
// the two functions at the end pass the selected one through Tr when they are called. The text
// itself is all that Tr receives, so it also serves to identify the message. The limits and file
// rules quoted here recur in several texts and have to be changed together. Every text ends with a
// line break, so a caller can print it as it stands.
constexpr const char* kOverview =
    N_("Underkommandoer (uden dem starter den interaktive simulator):\n"
       "  kviro PROGRAM                  start simulatoren med PROGRAM indlæst\n"
       "  kviro run PROGRAM [...]        kør et program uden skærm\n"
       "  kviro test CASES PROGRAM...    afprøv programmer mod testtilfælde (til bedømmelse)\n"
       "  kviro asm KILDE [-o PROGRAM]   oversæt assemblerkilde til en programfil\n"
       "  kviro dis PROGRAM              vis en programfil som assemblerkilde\n"
       "  kviro help UNDERKOMMANDO       hjælp til en underkommando (også: kviro run --help)\n"
       "Alle tager --lang SPROG, også før underkommandoen: kviro --lang en run ...\n"
       "En kilde (*.kvs) er højst 1 MiB, en CASES-fil højst 4 MiB; en større afvises.\n");

// The exit codes follow the values of RunEnd: Stopped gives 0, DivisionByZero 3, InputRanOut 4 and
// StepLimit 5. A proven loop shares code 5 because RunWatchingForLoops reports it as StepLimit; a
// HOP to its own cell, for example, repeats the whole state after one step and is found with
// period 1. Input or output restarts that search, hence the wording that the state must repeat
// without either. In the sample trace, word 0810 is IND with address 10, and P is already 01
// because A and P are shown after the step. The size estimate is 10000000 steps times 95 bytes, or
// 950 MB.
constexpr const char* kRunHelp =
    N_("Brug: kviro run PROGRAM [--input LISTE] [--max-steps N] [--trace FIL] [--save FIL]\n"
       "\n"
       "Indlæser PROGRAM som Load og udfører det fra dets P uden skærm. PROGRAM er en\n"
       "programfil, \"-\" (en programfil fra standardinddata; IND's tal gives da med\n"
       "--input, og uden den slipper input op ved første IND) eller en assemblerkilde\n"
       "(*.kvs), som oversættes først; har kilden fejl, vises de som\n"
       "fil:linje:kolonne: besked, og intet køres. En kilde og en programfil fra\n"
       "standardinddata er højst 1 MiB (1048576 byte).\n"
       "\n"
       "  --input LISTE    tal til IND, hele tal -9999..9999 adskilt af komma eller\n"
       "                   mellemrum, tabulator eller linjeskift (\"3,4,-5\" eller\n"
       "                   \"3 4 -5\"); uden den læser IND en linje ad gangen fra\n"
       "                   standardinddata\n"
       "  --max-steps N    højst N instruktioner (standard 10000000, højst 1000000000)\n"
       "  --trace FIL      skriv sporet (\"-\": standardfejl), se nedenfor\n"
       "  --save FIL       gem sluttilstanden som programfil (sikkert, som Save; en\n"
       "                   enhed eller et rør skrives, som det er, /dev/stdout efter\n"
       "                   UD's tal)\n"
       "\n"
       "En linje fra standardinddata læses som IND-feltet: \"+7\" giver 7, \"-\" giver 0,\n"
       "99999 giver 9999; en linje over 1000 byte afvises med det samme.\n"
       "UD skriver tallet på standarduddata, en linje hver; division med 0 skriver\n"
       "\"DIVISION MED 0\". Når grænsen nås, undersøges det som i kviro test, om\n"
       "programmet beviseligt er i en løkke (hele tilstanden gentager sig uden input\n"
       "eller output); beskeden siger det. Uden spor stopper kørslen, så snart\n"
       "løkken er fundet, men med den tilstand grænsen ville have givet.\n"
       "\n"
       "Sporet har en overskrift, en linje pr. instruktion og noter med \"*\":\n"
       "  skridt  adr    ord  instruktion      A   P    IND     UD\n"
       "       *  start med A = 0 og P = 00\n"
       "       1  00    0810  IND  10       0000  01   0005\n"
       "       6  05    0912  UD   12      -0002  06         -0002\n"
       "Skridtet, adressen, ordet i cellen, instruktionen det udføres som, A og P\n"
       "bagefter, tallet IND læste og tallet UD skrev. For en kilde står dens\n"
       "etiketter ved adresserne. Noterne: starten, når P løber forbi 99 til 0, når\n"
       "en celle kilden placerede som data udføres, og til sidst hvordan kørslen\n"
       "sluttede. Sporet fylder ca. 50 byte pr. skridt uden etiketter og op til\n"
       "ca. 95 med (10000000 skridt: op til ca. 950 MB); lange etiketter med æ, ø, å\n"
       "og data, der udføres som instruktioner, giver op til ca. 200 byte pr. skridt.\n"
       "Så sæt --max-steps. Det skrives sikkert (den gamle fil erstattes først, når\n"
       "hele sporet er skrevet), til en enhed eller et rør (/dev/null, en fifo),\n"
       "som det er; sendes det til standarduddatas fil (/dev/stdout), står hver\n"
       "UD-linje lige efter sporlinjen for den UD, der skrev den.\n"
       "\n"
       "Sporet og --save må ikke være PROGRAM, hinanden eller den fil, standardinddata\n"
       "læser, under noget navn (også via symbolske links); --save må ikke være en\n"
       "kilde (et navn på .kvs, store eller små bogstaver, eller et link til et).\n"
       "\"--\" afslutter tilvalgene.\n"
       "\n"
       "Afslutningskode: 0 ved STOP, 3 ved division med 0, 4 når input slipper op\n"
       "ved IND (\"input slap op ved IND 11 i celle 1 (efter 1 tal)\": IND'ens adresse\n"
       "og cellen, den står i, som i kviro test), 5 efter --max-steps instruktioner\n"
       "(løkke eller ej), 1 når en fil ikke kan læses, afvises eller ikke kan\n"
       "skrives, eller kilden har fejl, 2 ved fejl i kommandolinjen, et afvist\n"
       "uddata eller input der ikke er et helt tal.\n");

// The lines max-steps, points and forbid act on the cases after them, so their place in CASES
// matters, while hidden belongs to its own line. In the sample with A=5 and @20=3, a program that
// adds cell 20 to A and stores the sum in cell 21 leaves 8 in both, which is what the right side
// demands. The reasons for a failure are listed in the order they are tried: a forbidden
// instruction comes first, then a run that did not end by itself, then the comparisons of output
// and cells. Keep that order when editing, since it explains which reason a student sees.
constexpr const char* kTestHelp =
    N_("Brug: kviro test CASES PROGRAM... [--json] [--csv FIL] [--junit FIL]\n"
       "                 [--gradescope FIL] [--feedback MAPPE] [--for-students]\n"
       "                 [--verbose] [--jobs N]\n"
       "\n"
       "Kører hvert PROGRAM forfra for hvert testtilfælde i CASES. Et PROGRAM er en\n"
       "programfil (*.KVR) eller en assemblerkilde (*.kvs), som først oversættes; en\n"
       "kilde med fejl får sin egen dom med oversætterens fil:linje:kolonne-linjer.\n"
       "En mappe står for programfilerne og kilderne i den, ordnet efter navn; dens\n"
       "andre filer nævnes som sprunget over.\n"
       "\n"
       "CASES har et tilfælde pr. linje: input, \"->\", forventet output:\n"
       "  3 4 -> 7  # to positive  (en kommentar efter tilfældet er dets navn)\n"
       "  -> 1 2 3                 (et program der ikke læser noget)\n"
       "  5 0 -> DIVISION MED 0    (division med 0 som forventet slutning)\n"
       "  A=5 @20=3 -> @21=8 A=8   (før \"->\": A og celle 20 sættes før kørslen;\n"
       "                            efter: celle 21 og A skal have værdierne bagefter)\n"
       "  hidden 9 9 -> 18         (skjult: --for-students viser kun, om det bestod)\n"
       "  # kommentar             (også efter \";\")\n"
       "  max-steps 50000          (grænsen for tilfældene herefter; standard 10000000,\n"
       "                            højst 1000000000)\n"
       "  points 2                 (point for hvert tilfælde herefter, 0..1000;\n"
       "                            standard 1)\n"
       "  forbid MULT DIV          (tilfældene herefter fejler, hvis kørslen udfører en\n"
       "                            af dem; \"forbid\" alene ophæver forbuddet)\n"
       "Hvert tal er et helt tal -9999..9999 (en celle 0..99); alt andet, fx 3-4,\n"
       "12345 eller -, er en fejl med fil:linje:kolonne, og intet afprøves. CASES er\n"
       "højst 4 MiB (4194304 byte), en kilde højst 1 MiB (1048576 byte); en større\n"
       "fil afvises ulæst.\n"
       "\n"
       "For hvert program en linje med antal (\"PROG.KVR: 5 af 6 bestået\", og point\n"
       "når CASES giver point), oversætterens advarsler og en indrykket linje for\n"
       "hvert tilfælde der fejlede, med dets linjenummer i CASES og dets navn.\n"
       "Først: en forbudt instruktion udført (\"MULT udført i celle 7, skridt 12\").\n"
       "Når kørslen ikke slutter af sig selv: input slap op (IND'ens celle og\n"
       "adresse), stoppet ved grænsen (output indtil da, og om programmet beviseligt\n"
       "er i en løkke) eller rigtigt output og alt input læst, men stoppede ikke.\n"
       "Ellers, i denne orden: division med 0 der ikke var ventet, forkert output,\n"
       "forkert indhold efter kørslen (celler og A), for meget input.\n"
       "Til sidst \"N bestået, M fejlet\".\n"
       "\n"
       "  --json          rapporten som JSON: hvert tilfælde med input, ventet og\n"
       "                  faktisk output, antal skridt og dom\n"
       "  --csv FIL       også en tabel (CSV) med en række pr. program: elev, point,\n"
       "                  bestået, fejlet, det første fejlede tilfælde og en kolonne\n"
       "                  pr. tilfælde med dommen; skrives sikkert; \"-\": tabellen på\n"
       "                  standarduddata i stedet for rapporten\n"
       "  --junit FIL     også JUnit XML (til CI): en testsuite pr. program\n"
       "  --gradescope FIL  også Gradescopes results.json for én aflevering\n"
       "  --feedback MAPPE  en fil pr. aflevering (MAPPE/ELEV.txt) med dens rapport\n"
       "                  i elevernes form; aldrig over en anden fil\n"
       "  --for-students  en rapport eleverne må se: skjulte tilfælde viser kun, om\n"
       "                  de bestod\n"
       "  --verbose       også beståede tilfælde, og antal skridt for hvert\n"
       "  --jobs N        højst N programmer ad gangen (1..1024; standard: antal\n"
       "                  processorer)\n"
       "\n"
       "Afslutningskode 0 kun når alle bestod, 1 når nogen fejlede, et program ikke\n"
       "kan læses eller oversættes, eller en rapport ikke kan skrives, 2 ved fejl i\n"
       "kommandolinjen eller i CASES (også en CASES uden tilfælde). Filerne må ikke\n"
       "være CASES, et PROGRAM, hinanden eller standardinddatas fil.\n");

// The colon decides what a label before "@" means: "x: @ 5" moves the placement to cell 5 and
// names the statement placed there, while "grænse @ 90" only names cell 90 and leaves the
// placement alone. An address such as tab+2 counts from the label, so with tab at cell 20 it means
// cell 22. Cells that are not placed are 0, a rule the output of kviro dis relies on. Warnings do
// not stop the program file from being written and keep exit code 0; errors mean that nothing is
// written.
constexpr const char* kAsmHelp =
    N_("Brug: kviro asm KILDE [-o PROGRAM]\n"
       "\n"
       "Oversætter assemblerkilde til en programfil (KILDE \"-\": standardinddata, -o -:\n"
       "standarduddata; uden -o skrives KILDE med endelsen .KVR). Kilden er UTF-8, en\n"
       "sætning pr. linje (linjer slutter med LF, CR LF eller CR alene):\n"
       "  løkke: HENT tal      ; valgfri etiket, mnemonik, adresse\n"
       "         HOP løkke     # kommentarer efter \";\" eller \"#\"\n"
       "         HENT tab+2    ; adresse: et tal 0..99, en etiket eller etiket+N\n"
       "         STOP          ; STOP og TOM kan udelade adressen\n"
       "  tal:   0             ; et tal alene er data (-9999..9999)\n"
       "  P=løkke              ; sætter P til en adresse\n"
       "  A=-5                 ; sætter A til et tal\n"
       "  @ 50                 ; det følgende placeres fra celle 50\n"
       "  grænse @ 90          ; navngiver celle 90 uden at placere noget\n"
       "En etiket navngiver cellen, som den næste sætning placeres i; et \"@ N\" før\n"
       "sætningen flytter den med (\"x: @ 5\" og \"x:\" på linjen før \"@ 5\" er celle\n"
       "5). Etiketter er bogstaver (også æ, ø, å), \"_\" og cifre efter det første\n"
       "tegn. Mnemonikker og etiketter skelner ikke store og små bogstaver. Celler der\n"
       "ikke placeres er 0. Kilden er højst 1 MiB (1048576 byte). Fejl vises som\n"
       "fil:linje:kolonne: besked (et tegn, der ikke ses eller ligner et mellemrum,\n"
       "som <U+00A0>), efter linje, men udefinerede etiketter efter de andre fejl,\n"
       "som kan være årsagen; ved fejl skrives intet. En\n"
       "kilde uden fejl følges fra P (begge veje ved HNUL og HNEG), og det er en\n"
       "advarsel, når ingen STOP kan nås, og når en celle placeret som data kan\n"
       "udføres; programfilen skrives alligevel. Den skrives sikkert, som Save (en\n"
       "enhed eller et rør, som det er: /dev/stdout, /dev/null, en fifo), og\n"
       "aldrig over KILDE, den fil standardinddata læser, eller en anden kilde\n"
       "(*.kvs).\n"
       "\n"
       "Afslutningskode: 0 når filen er skrevet (med eller uden advarsler), 1 ved fejl\n"
       "i kilden eller ved læsning eller skrivning, 2 ved fejl i kommandolinjen eller\n"
       "et afvist PROGRAM.\n");

// The promise that dis piped into asm gives an equal program file rests on rules in the asm text.
// Zero cells can be left out because asm fills unplaced cells with 0, and "@ N" puts what follows
// a gap back at its own address. Labels on the trailing zeros use the form "navn @ N", which names
// a cell without placing anything there. If either text changes its account of these forms, check
// the other one too.
constexpr const char* kDisHelp =
    N_("Brug: kviro dis PROGRAM\n"
       "\n"
       "Skriver programfilen (\"-\": fra standardinddata) som en kilde, der kan læses,\n"
       "på standarduddata. De celler, der kan nås fra P (alle veje fulgt), vises som\n"
       "instruktioner, de øvrige som tal. Cellen ved P hedder \"start\", en celle der\n"
       "hoppes til eller bruges som kode \"kodeNN\", en celle instruktionerne bruger\n"
       "som data \"dataNN\", og instruktionerne bruger etiketterne som adresser.\n"
       "Hver linje har cellens adresse og værdi som kommentar. Nulceller der hverken\n"
       "nås eller har en etiket udelades (\"@ N\" placerer det følgende); nullerne til\n"
       "sidst udelades altid, og deres etiketter gives som \"navn @ N\".\n"
       "\"kviro dis P.KVR | kviro asm - -o Q.KVR\" giver en Q.KVR lig med P.KVR.\n"
       "\n"
       "Afslutningskode: 0, 1 når filen ikke kan læses eller afvises, 2 ved fejl i\n"
       "kommandolinjen.\n");

// The names listed here are plain text, not built from the comparisons in SubcommandHelp. A new
// subcommand therefore needs its name added here, a row in kOverview, a help text of its own and a
// comparison in SubcommandHelp.
constexpr const char* kHelpHelp =
    N_("Brug: kviro help [UNDERKOMMANDO]\n"
       "\n"
       "Viser hjælpen til en underkommando: run, test, asm, dis.\n");

}  // namespace

// Gives the list shown for the program as a whole, which is why it takes no name and, unlike
// SubcommandHelp, has no branch for an unknown one.
const char* SubcommandOverview() {
  // The translation is asked for on each call and not kept in a static, so this function never
  // holds on to a text from an earlier language choice.
  return Tr(kOverview);
}

// Finds the help text by comparing the name with each subcommand in turn. The match is exact in
// length and case: "run" is found, but "Run", "runs" and an empty name all fall through to
// nullptr. The caller must test for null before using the result as a string. Because string_view
// carries its own length, the name may be a slice of a longer argument without a terminating zero.
const char* SubcommandHelp(std::string_view name) {
  // Tr is reached only for the name that matched, so an unknown name asks for no translation.
  if (name == "run") return Tr(kRunHelp);
  if (name == "test") return Tr(kTestHelp);
  if (name == "asm") return Tr(kAsmHelp);
  if (name == "dis") return Tr(kDisHelp);
  // "help" is accepted as a subcommand name as well, so asking for help about help gives its short
  // usage text and not the null result.
  if (name == "help") return Tr(kHelpHelp);
  // Null marks an unknown name and keeps it apart from a help text; the function prints nothing,
  // which leaves the error message and exit code to the caller.
  return nullptr;
}

}  // namespace kviro::cli
