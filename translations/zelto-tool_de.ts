<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ApplyValuesProcedure</name>
    <message>
        <source>Nothing was sent: %1</source>
        <translation>Nichts wurde gesendet: %1</translation>
    </message>
</context>
<context>
    <name>CatalogueLocator</name>
    <message>
        <source>Passing over %1: it is not a device catalogue (its root element is %2).</source>
        <translation>%1 wird übergangen: Es ist kein Gerätekatalog (sein Wurzelelement ist %2).</translation>
    </message>
</context>
<context>
    <name>CliContext</name>
    <message>
        <source>No device catalogue found; give --catalogue FILE or install one at one of:
%1</source>
        <translation>Kein Gerätekatalog gefunden; --catalogue DATEI angeben oder einen an einem dieser Orte installieren:
%1</translation>
    </message>
    <message>
        <source>Unable to read the device catalogue %1</source>
        <translation>Der Gerätekatalog %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Model %1 is not in the device catalogue %2</source>
        <translation>Das Modell %1 steht nicht im Gerätekatalog %2</translation>
    </message>
    <message>
        <source>Unable to read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>--units takes ppm or ugm3</source>
        <translation>--units nimmt ppm oder ugm3</translation>
    </message>
    <message>
        <source>--temperature takes c or f</source>
        <translation>--temperature nimmt c oder f</translation>
    </message>
    <message>
        <source>Preparing the stored measurements, once...</source>
        <translation>Die gespeicherten Messwerte werden einmalig vorbereitet …</translation>
    </message>
    <message>
        <source>Stopped while preparing the stored measurements; the next start goes on from there</source>
        <translation>Beim Vorbereiten der gespeicherten Messwerte angehalten; der nächste Start macht dort weiter</translation>
    </message>
</context>
<context>
    <name>CliDatabase</name>
    <message>
        <source>No measurement database at %1</source>
        <translation>Keine Messdatenbank unter %1</translation>
    </message>
    <message>
        <source>Unable to open the measurement database %1</source>
        <translation>Die Messdatenbank %1 kann nicht geöffnet werden</translation>
    </message>
</context>
<context>
    <name>CliOutput</name>
    <message>
        <source>Unable to write to standard output: %1</source>
        <translation>In die Standardausgabe kann nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>CommandHelp</name>
    <message>
        <source>Usage: zelto-cli [OPTIONS] COMMAND [ARGS]

Options, before or after the command:
%1
Commands:
%2
&apos;zelto-cli help COMMAND&apos; or &apos;zelto-cli COMMAND --help&apos; shows a command&apos;s options.
Exit status: 0 done, 1 failed, 2 usage error, 3 no answer from the device.
</source>
        <translation>Aufruf: zelto-cli [OPTIONEN] BEFEHL [ARGUMENTE]

Optionen, vor oder nach dem Befehl:
%1
Befehle:
%2
&apos;zelto-cli help BEFEHL&apos; oder &apos;zelto-cli BEFEHL --help&apos; zeigt die Optionen eines Befehls.
Rückgabewert: 0 erledigt, 1 fehlgeschlagen, 2 falscher Aufruf, 3 keine Antwort vom Gerät.
</translation>
    </message>
    <message>
        <source>Usage: %1
</source>
        <translation>Aufruf: %1
</translation>
    </message>
    <message>
        <source>Options:
</source>
        <translation>Optionen:
</translation>
    </message>
    <message>
        <source>Example:
</source>
        <translation>Beispiel:
</translation>
    </message>
    <message>
        <source>The options every command takes: zelto-cli --help
</source>
        <translation>Die Optionen, die jeder Befehl nimmt: zelto-cli --help
</translation>
    </message>
    <message>
        <source>Unknown command %1</source>
        <translation>Unbekannter Befehl %1</translation>
    </message>
    <message>
        <source>%1 (default %2)</source>
        <translation>%1 (Vorgabe %2)</translation>
    </message>
    <message>
        <source>zelto-cli [OPTIONS]</source>
        <translation>zelto-cli [OPTIONEN]</translation>
    </message>
</context>
<context>
    <name>CommandTable</name>
    <message>
        <source>the serial port; without it, the port the window last connected to</source>
        <translation>die serielle Schnittstelle; ohne sie die, mit der sich das Fenster zuletzt verbunden hat</translation>
    </message>
    <message>
        <source>the device catalogue</source>
        <translation>der Gerätekatalog</translation>
    </message>
    <message>
        <source>the measurement database: an SQLite file or a postgresql:// address</source>
        <translation>die Messdatenbank: eine SQLite-Datei oder eine postgresql://-Adresse</translation>
    </message>
    <message>
        <source>print JSON on stdout, one object per line for measure</source>
        <translation>JSON auf stdout ausgeben, bei measure ein Objekt je Zeile</translation>
    </message>
    <message>
        <source>no progress on stderr</source>
        <translation>kein Fortschritt auf stderr</translation>
    </message>
    <message>
        <source>this help, or a command&apos;s</source>
        <translation>diese Hilfe oder die eines Befehls</translation>
    </message>
    <message>
        <source>the version</source>
        <translation>die Version</translation>
    </message>
    <message>
        <source>stop after N polls</source>
        <translation>nach N Abfragen aufhören</translation>
    </message>
    <message>
        <source>seconds between polls</source>
        <translation>Sekunden zwischen den Abfragen</translation>
    </message>
    <message>
        <source>keep each poll in the measurement database</source>
        <translation>jede Abfrage in der Messdatenbank speichern</translation>
    </message>
    <message>
        <source>live measurements</source>
        <translation>aktuelle Messwerte</translation>
    </message>
    <message>
        <source>Polls live measurements, every 60 seconds unless --interval says otherwise, until SIGINT or SIGTERM without --count.</source>
        <translation>Fragt die aktuellen Messwerte ab, alle 60 Sekunden, sofern --interval nichts anderes sagt, ohne --count bis SIGINT oder SIGTERM.</translation>
    </message>
    <message>
        <source>write the log to FILE, not stdout</source>
        <translation>das Protokoll in DATEI schreiben, nicht auf stdout</translation>
    </message>
    <message>
        <source>the device log as CSV</source>
        <translation>das Geräteprotokoll als CSV</translation>
    </message>
    <message>
        <source>Reads the device log as CSV, on stdout without --output.</source>
        <translation>Liest das Geräteprotokoll als CSV, ohne --output auf stdout.</translation>
    </message>
    <message>
        <source>confirm erasing the whole log</source>
        <translation>das Löschen des ganzen Protokolls bestätigen</translation>
    </message>
    <message>
        <source>erase the device log</source>
        <translation>das Geräteprotokoll löschen</translation>
    </message>
    <message>
        <source>Erases the whole device log.</source>
        <translation>Löscht das ganze Geräteprotokoll.</translation>
    </message>
    <message>
        <source>set the clock to UTC now and commit it</source>
        <translation>die Uhr auf die jetzige UTC-Zeit stellen und dauerhaft speichern</translation>
    </message>
    <message>
        <source>read or set the device clock</source>
        <translation>die Geräteuhr lesen oder stellen</translation>
    </message>
    <message>
        <source>Reads the device clock, or sets it to UTC now and commits it.</source>
        <translation>Liest die Geräteuhr oder stellt sie auf die jetzige UTC-Zeit und speichert sie dauerhaft.</translation>
    </message>
    <message>
        <source>then write the configuration to EEPROM</source>
        <translation>danach die Konfiguration ins EEPROM schreiben</translation>
    </message>
    <message>
        <source>model, serial, versions, health, measurement state, clock</source>
        <translation>Modell, Seriennummer, Versionen, Zustand, Messzustand, Uhr</translation>
    </message>
    <message>
        <source>Identifies the device: model, serial number, software and hardware version, health, measurement state and clock (ISO 8601, UTC).</source>
        <translation>Erkennt das Gerät: Modell, Seriennummer, Software- und Hardwareversion, Zustand, Messzustand und Uhr (ISO 8601, UTC).</translation>
    </message>
    <message>
        <source>configuration values as a profile</source>
        <translation>Konfigurationswerte als Profil</translation>
    </message>
    <message>
        <source>Reads configuration values as alias=value lines, every item of the model when no alias is named. The output is a valid profile.</source>
        <translation>Liest Konfigurationswerte als Zeilen alias=Wert, alle Einträge des Modells, wenn kein Alias genannt ist. Die Ausgabe ist ein gültiges Profil.</translation>
    </message>
    <message>
        <source>check values against the catalogue, then send them</source>
        <translation>Werte am Katalog prüfen, dann senden</translation>
    </message>
    <message>
        <source>Checks the values against the catalogue, then sends them and prints what the device took (it may clamp). A wrong value sends nothing.</source>
        <translation>Prüft die Werte am Katalog, sendet sie dann und gibt aus, was das Gerät übernommen hat (es kann begrenzen). Bei einem falschen Wert wird nichts gesendet.</translation>
    </message>
    <message>
        <source>send a profile file, checked first</source>
        <translation>eine Profildatei senden, vorher geprüft</translation>
    </message>
    <message>
        <source>Sends the values of a profile file. Every wrong line is reported with its number, and then nothing is sent.</source>
        <translation>Sendet die Werte einer Profildatei. Jede falsche Zeile wird mit ihrer Nummer gemeldet, und dann wird nichts gesendet.</translation>
    </message>
    <message>
        <source>write the configuration to the device&apos;s EEPROM</source>
        <translation>die Konfiguration ins EEPROM des Geräts schreiben</translation>
    </message>
    <message>
        <source>Writes the configuration to the device&apos;s EEPROM, so that it stays after a restart.</source>
        <translation>Schreibt die Konfiguration ins EEPROM des Geräts, damit sie nach einem Neustart erhalten bleibt.</translation>
    </message>
    <message>
        <source>save the EEPROM image</source>
        <translation>das EEPROM-Abbild sichern</translation>
    </message>
    <message>
        <source>Saves the EEPROM image in the window&apos;s backup format; the file is written atomically.</source>
        <translation>Sichert das EEPROM-Abbild im Sicherungsformat des Fensters; die Datei wird atomar geschrieben.</translation>
    </message>
    <message>
        <source>read the image back and compare</source>
        <translation>das Abbild zurücklesen und vergleichen</translation>
    </message>
    <message>
        <source>send a complete EEPROM backup</source>
        <translation>eine vollständige EEPROM-Sicherung senden</translation>
    </message>
    <message>
        <source>Sends a backup to the EEPROM; a file that is not a complete backup is refused with nothing sent.</source>
        <translation>Sendet eine Sicherung ins EEPROM; eine Datei, die keine vollständige Sicherung ist, wird abgelehnt, ohne dass etwas gesendet wird.</translation>
    </message>
    <message>
        <source>update the firmware</source>
        <translation>die Firmware aktualisieren</translation>
    </message>
    <message>
        <source>Updates the firmware. A device that does not answer is waited for in its boot loader: restart it by hand.</source>
        <translation>Aktualisiert die Firmware. Auf ein Gerät, das nicht antwortet, wird in seinem Bootloader gewartet: Starten Sie es von Hand neu.</translation>
    </message>
    <message>
        <source>the first time, ISO 8601</source>
        <translation>der erste Zeitpunkt, ISO 8601</translation>
    </message>
    <message>
        <source>the last time, ISO 8601</source>
        <translation>der letzte Zeitpunkt, ISO 8601</translation>
    </message>
    <message>
        <source>the device&apos;s serial number, needed when the database holds several</source>
        <translation>die Seriennummer des Geräts, nötig, wenn die Datenbank mehrere enthält</translation>
    </message>
    <message>
        <source>write the CSV to FILE, not stdout</source>
        <translation>die CSV in DATEI schreiben, nicht auf stdout</translation>
    </message>
    <message>
        <source>the display unit in each column title</source>
        <translation>die Anzeigeeinheit in jedem Spaltentitel</translation>
    </message>
    <message>
        <source>stored measurements as CSV</source>
        <translation>gespeicherte Messwerte als CSV</translation>
    </message>
    <message>
        <source>the catalogue&apos;s configuration aliases</source>
        <translation>die Konfigurationsaliase des Katalogs</translation>
    </message>
    <message>
        <source>Lists the configuration aliases of every model in the device catalogue, one a line; no device needed.</source>
        <translation>Listet die Konfigurationsaliase aller Modelle im Gerätekatalog auf, einen je Zeile; kein Gerät nötig.</translation>
    </message>
    <message>
        <source>create or upgrade the tables on a measurement server</source>
        <translation>die Tabellen auf einem Messserver anlegen oder erneuern</translation>
    </message>
    <message>
        <source>the help of a command</source>
        <translation>die Hilfe eines Befehls</translation>
    </message>
    <message>
        <source>Shows the help of a command, or the list of commands.</source>
        <translation>Zeigt die Hilfe eines Befehls oder die Liste der Befehle.</translation>
    </message>
    <message>
        <source>the pollutants&apos; display unit</source>
        <translation>die Anzeigeeinheit der Schadstoffe</translation>
    </message>
    <message>
        <source>the temperature&apos;s display unit</source>
        <translation>die Anzeigeeinheit der Temperatur</translation>
    </message>
    <message>
        <source>time stamps in UTC with their Z</source>
        <translation>Zeitstempel in UTC mit ihrem Z</translation>
    </message>
    <message>
        <source>the debug lines of every part on stderr</source>
        <translation>die Fehlersuchzeilen aller Teile auf stderr</translation>
    </message>
    <message>
        <source>send a file&apos;s polls that a server lacks</source>
        <translation>die Abfragen einer Datei senden, die einem Server fehlen</translation>
    </message>
    <message>
        <source>Sends every poll of the file --database names (else the window&apos;s) that the server at URL lacks, in the order they were stored: the history kept before a server was chosen. Stopped or killed anywhere, a push run again stores each poll once.</source>
        <translation>Sendet jede Abfrage der Datei, die --database nennt (sonst der des Fensters), die dem Server unter URL fehlt, in der Reihenfolge ihrer Speicherung: die Geschichte von vor der Wahl eines Servers. Wo auch immer angehalten oder abgebrochen, speichert ein erneuter push jede Abfrage einmal.</translation>
    </message>
    <message>
        <source>the stored measurement names, in the order of their columns; without it every name, in the catalogue&apos;s order</source>
        <translation>die gespeicherten Messgrößen in der Reihenfolge ihrer Spalten; ohne diese Option alle, in der Reihenfolge des Katalogs</translation>
    </message>
    <message>
        <source>six significant digits, or every digit of each value and times with milliseconds</source>
        <translation>sechs signifikante Stellen, oder jede Stelle jedes Werts und Zeiten mit Millisekunden</translation>
    </message>
    <message>
        <source>the devices in the measurement database</source>
        <translation>die Geräte in der Messdatenbank</translation>
    </message>
    <message>
        <source>Lists every device the measurement database holds, one a line: its serial number, model and stored measurement names, apart by tabs, the names by commas; no device needed.</source>
        <translation>Listet jedes Gerät der Messdatenbank auf, eines je Zeile: seine Seriennummer, sein Modell und seine gespeicherten Messgrößen, durch Tabulatoren getrennt, die Messgrößen durch Kommas; kein Gerät nötig.</translation>
    </message>
    <message>
        <source>local time stamps with their UTC offset, such as 2024-10-27T02:30:00+02:00</source>
        <translation>Ortszeit-Zeitstempel mit ihrem Versatz zu UTC, etwa 2024-10-27T02:30:00+02:00</translation>
    </message>
    <message>
        <source>Writes the stored polls of one device from --from to --to, both included, as the window&apos;s CSV; no device needed. A time without an offset is local: one the clocks skip is refused, an hour that comes twice is taken whole (--from its first instant, --to its last).</source>
        <translation>Schreibt die gespeicherten Abfragen eines Geräts von --from bis --to, beide eingeschlossen, als CSV wie das Fenster; kein Gerät nötig. Eine Zeit ohne Versatz ist Ortszeit: eine, die bei der Zeitumstellung übersprungen wird, wird abgelehnt, eine Stunde, die zweimal vorkommt, wird ganz genommen (--from ihr erster Augenblick, --to ihr letzter).</translation>
    </message>
    <message>
        <source>Creates or upgrades, as the owner of the schema zeltra, the tables on the server --database names, their summary, the views and the roles zeltra_writer and zeltra_reader; a schema at this version is left as it is. Stations and readers then need no right to change the database. An earlier version&apos;s polls are moved a device and month at a time; stopped, it goes on when run again.</source>
        <translation>Legt als Eigentümer des Schemas zeltra die Tabellen auf dem Server an, den --database nennt, oder erneuert sie, mit ihrer Zusammenfassung, den Sichten und den Rollen zeltra_writer und zeltra_reader; ein Schema in dieser Version bleibt, wie es ist. Stationen und Leser brauchen dann kein Recht, die Datenbank zu ändern. Frühere Messungen werden je Gerät und Monat verschoben; angehalten, macht ein neuer Aufruf weiter.</translation>
    </message>
    <message>
        <source>the time before which polls go, ISO 8601, read as export reads --from</source>
        <translation>der Zeitpunkt, vor dem Abfragen entfernt werden, ISO 8601, gelesen wie export --from liest</translation>
    </message>
    <message>
        <source>say what would go and change nothing</source>
        <translation>sagen, was entfernt würde, und nichts ändern</translation>
    </message>
    <message>
        <source>prune even when the time is later than now or no poll would be left</source>
        <translation>auch entfernen, wenn der Zeitpunkt nach jetzt liegt oder keine Abfrage übrig bliebe</translation>
    </message>
    <message>
        <source>remove the polls stored before a time</source>
        <translation>die vor einem Zeitpunkt gespeicherten Abfragen entfernen</translation>
    </message>
    <message>
        <source>Removes the polls before --before, with their summary and newest values, from the server (as the owner of the schema zeltra: whole months dropped in seconds, the rest a day at a time) or the file --database names (a day at a time). Each month or day is a transaction: a prune run again carries on.</source>
        <translation>Entfernt die Abfragen vor --before mit ihrer Zusammenfassung und ihren neuesten Werten vom Server (als Eigentümer des Schemas zeltra: ganze Monate in Sekunden verworfen, der Rest tageweise) oder aus der Datei, die --database nennt (tageweise). Jeder Monat und Tag ist eine Transaktion: ein erneuter Aufruf setzt fort.</translation>
    </message>
</context>
<context>
    <name>ConfigurationCommands</name>
    <message>
        <source>%1 is not a parameter of model %2</source>
        <translation>%1 ist kein Parameter des Modells %2</translation>
    </message>
    <message>
        <source>%1 is no ALIAS=VALUE</source>
        <translation>%1 ist kein ALIAS=WERT</translation>
    </message>
    <message>
        <source>Nothing was sent: %1: the value holds a control character</source>
        <translation>Nichts wurde gesendet: %1: Der Wert enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>Nothing was sent, the profile has errors:
%1</source>
        <translation>Nichts wurde gesendet, das Profil hat Fehler:
%1</translation>
    </message>
    <message>
        <source>Nothing was sent: %1: the device cannot take the characters %2</source>
        <translation>Nichts wurde gesendet: %1: das Gerät kann die Zeichen %2 nicht aufnehmen</translation>
    </message>
</context>
<context>
    <name>ConfigurationEditor</name>
    <message>
        <source>&quot;%1&quot; %2 and was not sent to the device.</source>
        <translation>„%1“ %2 und wurde nicht an das Gerät gesendet.</translation>
    </message>
    <message>
        <source>The device holds &quot;%1&quot;, which %2.</source>
        <translation>Das Gerät hat den Wert „%1“; er %2.</translation>
    </message>
    <message>
        <source>Sent, not yet written to EEPROM</source>
        <translation>Gesendet, noch nicht ins EEPROM geschrieben</translation>
    </message>
    <message>
        <source>The device did not take &quot;%1&quot;: %2.</source>
        <translation>Das Gerät hat „%1“ nicht übernommen: %2.</translation>
    </message>
</context>
<context>
    <name>ConfigurationItemDelegate</name>
    <message>
        <source>Allowed: %1</source>
        <translation>Erlaubt: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; %2 and is not sent to the device.
%3</source>
        <translation>„%1“ %2 und wird nicht an das Gerät gesendet.
%3</translation>
    </message>
</context>
<context>
    <name>ConfigurationLoader</name>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei gibt es nicht.</translation>
    </message>
    <message>
        <source>Catalogue is not well-formed at line %1: %2</source>
        <translation>Der Katalog ist in Zeile %1 nicht wohlgeformt: %2</translation>
    </message>
    <message>
        <source>It is not a catalogue: a ZeltraConfig element holding Devices is expected.</source>
        <translation>Es ist kein Katalog: Erwartet wird ein Element ZeltraConfig, das Devices enthält.</translation>
    </message>
    <message>
        <source>Unable to parse measurement type &quot;%1&quot; at line %2</source>
        <translation>Die Messart „%1“ in Zeile %2 ist unverständlich</translation>
    </message>
    <message>
        <source>Unable to parse unit &quot;%1&quot; at line %2</source>
        <translation>Die Einheit „%1“ in Zeile %2 ist unverständlich</translation>
    </message>
    <message>
        <source>The %1 element at line %2 has no %3 attribute.</source>
        <translation>Das Element %1 in Zeile %2 hat kein Attribut %3.</translation>
    </message>
    <message>
        <source>The ConfigurationItem %1 at line %2 has a min of %3 above its max of %4.</source>
        <translation>Das ConfigurationItem %1 in Zeile %2 hat ein min von %3 über seinem max von %4.</translation>
    </message>
    <message>
        <source>The ConfigurationItem &quot;%1&quot; at line %2 has the alias %3 of the item &quot;%4&quot; before it.</source>
        <translation>Das ConfigurationItem „%1“ in Zeile %2 hat den Alias %3 des Eintrags „%4“ davor.</translation>
    </message>
    <message>
        <source>The ConfigurationItem %1 at line %2 has a %3 of &quot;%4&quot;, which is no number.</source>
        <translation>Das ConfigurationItem %1 in Zeile %2 hat als %3 „%4“, was keine Zahl ist.</translation>
    </message>
</context>
<context>
    <name>ConfigurationProfile</name>
    <message>
        <source>is longer than %1 characters</source>
        <translation>ist länger als %1 Zeichen</translation>
    </message>
    <message>
        <source>is not a whole number</source>
        <translation>ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>is outside %1 to %2</source>
        <translation>liegt außerhalb von %1 bis %2</translation>
    </message>
    <message>
        <source>is not a number</source>
        <translation>ist keine Zahl</translation>
    </message>
    <message>
        <source>The profile names no model and the device&apos;s model is not known</source>
        <translation>Das Profil nennt kein Modell, und das Modell des Geräts ist unbekannt</translation>
    </message>
    <message>
        <source>model %1 is not in the catalogue</source>
        <translation>das Modell %1 steht nicht im Katalog</translation>
    </message>
    <message>
        <source>the profile is for model %1, the device is model %2</source>
        <translation>das Profil ist für das Modell %1, das Gerät ist ein %2</translation>
    </message>
    <message>
        <source>is not UTF-8 text</source>
        <translation>ist kein UTF-8-Text</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no alias=value line</source>
        <translation>„%1“ ist keine Zeile alias=Wert</translation>
    </message>
    <message>
        <source>%1 is given twice</source>
        <translation>%1 ist zweimal angegeben</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a parameter of this model</source>
        <translation>%1 ist kein Parameter dieses Modells</translation>
    </message>
    <message>
        <source>%1: the value holds a control character</source>
        <translation>%1: Der Wert enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>%1: %2 %3</source>
        <translation>%1: %2 %3</translation>
    </message>
    <message>
        <source>from %1 to %2</source>
        <translation>von %1 bis %2</translation>
    </message>
    <message numerus="yes">
        <source>at most %n characters</source>
        <translation>
            <numerusform>höchstens %n Zeichen</numerusform>
            <numerusform>höchstens %n Zeichen</numerusform>
        </translation>
    </message>
    <message>
        <source>holds characters the device cannot take: %1</source>
        <translation>enthält Zeichen, die das Gerät nicht aufnehmen kann: %1</translation>
    </message>
</context>
<context>
    <name>DatabaseChoice</name>
    <message>
        <source>The stored measurement server address %1 held a password and is dropped; put the password in ~/.pgpass or PGPASSWORD and choose the server again</source>
        <translation>Die gespeicherte Adresse des Messservers %1 enthielt ein Passwort und wird verworfen; legen Sie das Passwort in ~/.pgpass oder PGPASSWORD ab und wählen Sie den Server erneut</translation>
    </message>
</context>
<context>
    <name>DatabaseSettingsDialog</name>
    <message>
        <source>Local file</source>
        <translation>Lokale Datei</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Measurement database</source>
        <translation>Messdatenbank</translation>
    </message>
    <message>
        <source>The password comes from ~/.pgpass or PGPASSWORD. Polls are kept in the local file while the server is out of reach. Takes effect at the next start.</source>
        <translation>Das Passwort kommt aus ~/.pgpass oder PGPASSWORD. Solange der Server nicht erreichbar ist, bleiben die Abfragen in der lokalen Datei. Wirkt ab dem nächsten Start.</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse:</translation>
    </message>
    <message>
        <source>Send the polls stored so far in %1 that the server lacks</source>
        <translation>Die bisher in %1 gespeicherten Abfragen senden, die dem Server fehlen</translation>
    </message>
    <message>
        <source>Unable to open the measurement database %1</source>
        <translation>Die Messdatenbank %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Sending the earlier polls to the server</source>
        <translation>Die früheren Abfragen werden an den Server gesendet</translation>
    </message>
    <message>
        <source>The push was cancelled: the polls sent are kept on the server. OK sends the rest, Cancel leaves them in the file.</source>
        <translation>Das Senden wurde abgebrochen: Die gesendeten Abfragen bleiben auf dem Server. OK sendet den Rest, Abbrechen lässt ihn in der Datei.</translation>
    </message>
</context>
<context>
    <name>DeviceCommands</name>
    <message>
        <source>model: %1
serial: %2
software: %3
hardware: %4
health: %5
measurement state: %6 (%7)
clock: %8
</source>
        <translation>Modell: %1
Seriennummer: %2
Software: %3
Hardware: %4
Zustand: %5
Messzustand: %6 (%7)
Uhr: %8
</translation>
    </message>
    <message>
        <source>Unable to write the log to %1: %2</source>
        <translation>Das Protokoll kann nicht nach %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>stdout</source>
        <translation>stdout</translation>
    </message>
    <message>
        <source>%1 is not a complete EEPROM backup; nothing was sent</source>
        <translation>%1 ist keine vollständige EEPROM-Sicherung; nichts wurde gesendet</translation>
    </message>
    <message>
        <source>%1 is empty; nothing was sent</source>
        <translation>%1 ist leer; nichts wurde gesendet</translation>
    </message>
</context>
<context>
    <name>DeviceProcedure</name>
    <message>
        <source>No device has been identified on %1</source>
        <translation>An %1 wurde kein Gerät erkannt</translation>
    </message>
    <message>
        <source>The connection to %1 was lost</source>
        <translation>Die Verbindung zu %1 ist abgebrochen</translation>
    </message>
    <message>
        <source>No answer from the device on %1</source>
        <translation>Keine Antwort vom Gerät an %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The device on %1 answered, but %2</source>
        <translation>Das Gerät an %1 hat geantwortet, aber %2</translation>
    </message>
    <message>
        <source>No answer from the device on %1 since %2</source>
        <translation>Keine Antwort vom Gerät an %1 seit %2</translation>
    </message>
    <message>
        <source>The answer of the device on %1 was not understood, trying again, %2 of %3</source>
        <translation>Die Antwort des Geräts an %1 war unverständlich, neuer Versuch, %2 von %3</translation>
    </message>
    <message>
        <source>No answer yet from the device on %1, trying again, %2 of %3</source>
        <translation>Noch keine Antwort vom Gerät an %1, neuer Versuch, %2 von %3</translation>
    </message>
</context>
<context>
    <name>DeviceSession</name>
    <message>
        <source>No port: give --port PATH</source>
        <translation>Keine Schnittstelle: --port PFAD angeben</translation>
    </message>
</context>
<context>
    <name>EepromBackupFile</name>
    <message>
        <source>Unable to write eeprom backup to %1: %2</source>
        <translation>Die EEPROM-Sicherung kann nicht nach %1 geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>EepromBackupProcedure</name>
    <message>
        <source>The device on %1 stopped answering during the EEPROM backup</source>
        <translation>Das Gerät an %1 hat während der EEPROM-Sicherung aufgehört zu antworten</translation>
    </message>
</context>
<context>
    <name>EepromRestoreProcedure</name>
    <message>
        <source>Nothing was sent: an EEPROM image has %1 bytes, not %2</source>
        <translation>Nichts wurde gesendet: Ein EEPROM-Abbild hat %1 Bytes, nicht %2</translation>
    </message>
    <message>
        <source>The device on %1 stopped answering during the EEPROM restore; its EEPROM is now partly written, restore it again</source>
        <translation>Das Gerät an %1 hat während der EEPROM-Wiederherstellung aufgehört zu antworten; sein EEPROM ist jetzt teilweise beschrieben, stellen Sie es erneut wieder her</translation>
    </message>
    <message>
        <source>The image was written, but reading it back failed: %1</source>
        <translation>Das Abbild wurde geschrieben, aber das Zurücklesen ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The EEPROM read back differs from the image in block %1</source>
        <translation>Das zurückgelesene EEPROM weicht in Block %1 vom Abbild ab</translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>--from and --to take ISO 8601 times, such as 2024-03-31T02:00:00Z</source>
        <translation>--from und --to nehmen Zeiten nach ISO 8601, etwa 2024-03-31T02:00:00Z</translation>
    </message>
    <message>
        <source>--from %1 is after --to %2</source>
        <translation>--from %1 liegt nach --to %2</translation>
    </message>
    <message>
        <source>With --json the result goes to stdout: give --output FILE for the CSV</source>
        <translation>Mit --json geht das Ergebnis auf stdout: --output DATEI für die CSV angeben</translation>
    </message>
    <message>
        <source>The database %1 holds no devices</source>
        <translation>Die Datenbank %1 enthält keine Geräte</translation>
    </message>
    <message>
        <source>The database holds several devices: give --device, one of %1</source>
        <translation>Die Datenbank enthält mehrere Geräte: --device angeben, eines von %1</translation>
    </message>
    <message>
        <source>No device %1 in the database %2; it holds %3</source>
        <translation>Kein Gerät %1 in der Datenbank %2; sie enthält %3</translation>
    </message>
    <message>
        <source>Device %1 has no stored %2; it has %3</source>
        <translation>Das Gerät %1 hat kein gespeichertes %2; es hat %3</translation>
    </message>
    <message>
        <source>Model %1 is not in the device catalogue %2: names and values as stored</source>
        <translation>Das Modell %1 steht nicht im Gerätekatalog %2: Namen und Werte wie gespeichert</translation>
    </message>
    <message>
        <source>Unable to save measurements to file %1: %2</source>
        <translation>Die Messwerte können nicht in der Datei %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>stdout</source>
        <translation>stdout</translation>
    </message>
    <message>
        <source>No measurements of device %1 from %2 to %3</source>
        <translation>Keine Messwerte des Geräts %1 von %2 bis %3</translation>
    </message>
    <message>
        <source>--precision takes 6 (significant digits) or full</source>
        <translation>--precision nimmt 6 (signifikante Stellen) oder full</translation>
    </message>
    <message>
        <source>%1: the export is the server&apos;s, without the %2 polls only the local file holds (export them with --database %3)</source>
        <translation>%1: Der Export enthält die Abfragen des Servers, ohne die %2 Abfragen, die nur die lokale Datei enthält (diese mit --database %3 exportieren)</translation>
    </message>
    <message>
        <source>--utc and --local-offset exclude each other</source>
        <translation>--utc und --local-offset schließen einander aus</translation>
    </message>
</context>
<context>
    <name>ExportMeasurementsToCsvDialog</name>
    <message>
        <source>Select measurements to export</source>
        <translation>Zu exportierende Messwerte wählen</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Gerät</translation>
    </message>
    <message>
        <source>&amp;From</source>
        <translation>&amp;Von</translation>
    </message>
    <message>
        <source>&amp;To</source>
        <translation>&amp;Bis</translation>
    </message>
    <message>
        <source>&amp;Measurement types</source>
        <translation>&amp;Messarten</translation>
    </message>
    <message>
        <source>Time stamps in &amp;UTC, with their Z (ISO 8601)</source>
        <translation>Zeitstempel in &amp;UTC, mit ihrem Z (ISO 8601)</translation>
    </message>
    <message>
        <source>&amp;Unit in each column title, as in &quot;CO2 (ppm)&quot;</source>
        <translation>&amp;Einheit in jedem Spaltentitel, wie in „CO2 (ppm)“</translation>
    </message>
    <message>
        <source>The columns of the file, in this order: drag a type to move its column</source>
        <translation>Die Spalten der Datei in dieser Reihenfolge: eine Messgröße ziehen, um ihre Spalte zu verschieben</translation>
    </message>
    <message>
        <source>&amp;Full precision: every digit of each value, times with milliseconds</source>
        <translation>&amp;Volle Genauigkeit: jede Stelle jedes Werts, Zeiten mit Millisekunden</translation>
    </message>
    <message>
        <source>Local time stamps with their UTC &amp;offset, as in 2024-10-27T02:30:00+02:00</source>
        <translation>&amp;Ortszeit-Zeitstempel mit ihrem Versatz zu UTC, wie in 2024-10-27T02:30:00+02:00</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateProcedure</name>
    <message>
        <source>The firmware image is empty</source>
        <translation>Das Firmware-Abbild ist leer</translation>
    </message>
    <message>
        <source>The boot loader of the device on %1 did not answer; restart the device and try again</source>
        <translation>Der Bootloader des Geräts an %1 hat nicht geantwortet; starten Sie das Gerät neu und versuchen Sie es noch einmal</translation>
    </message>
    <message>
        <source>The device took all %1 pieces of the image but did not confirm it, so it may not start. Switch it off and on and connect again; if it does not answer, update it again.</source>
        <translation>Das Gerät hat alle %1 Teile des Abbilds erhalten, es aber nicht bestätigt; es startet womöglich nicht. Schalten Sie es aus und wieder ein und verbinden Sie sich erneut; antwortet es nicht, aktualisieren Sie es noch einmal.</translation>
    </message>
    <message>
        <source>The device is left with an incomplete image (%1 of %2 pieces) and must be updated again before it runs: start the update again and switch the device off and on when asked.</source>
        <translation>Das Gerät hat nun ein unvollständiges Abbild (%1 von %2 Teilen) und muss erneut aktualisiert werden, bevor es läuft: Starten Sie die Aktualisierung noch einmal und schalten Sie das Gerät aus und wieder ein, wenn Sie dazu aufgefordert werden.</translation>
    </message>
    <message>
        <source>The device&apos;s boot loader is waiting for an image; its firmware was not changed. Switch the device off and on, then connect again.</source>
        <translation>Der Bootloader des Geräts wartet auf ein Abbild; seine Firmware wurde nicht verändert. Schalten Sie das Gerät aus und wieder ein und verbinden Sie sich dann erneut.</translation>
    </message>
    <message>
        <source>The device was told to restart; its firmware was not changed. Connect again once it has restarted, switching it off and on if it does not answer.</source>
        <translation>Das Gerät wurde zum Neustart aufgefordert; seine Firmware wurde nicht verändert. Verbinden Sie sich erneut, sobald es neu gestartet ist; antwortet es nicht, schalten Sie es aus und wieder ein.</translation>
    </message>
    <message>
        <source>The device&apos;s firmware was not changed.</source>
        <translation>Die Firmware des Geräts wurde nicht verändert.</translation>
    </message>
    <message>
        <source>Firmware update on %1 failed: %2 %3</source>
        <translation>Die Firmware-Aktualisierung an %1 ist fehlgeschlagen: %2 %3</translation>
    </message>
    <message>
        <source>Telling the device on %1 to restart into its boot loader</source>
        <translation>Das Gerät an %1 wird angewiesen, in seinen Bootloader neu zu starten</translation>
    </message>
    <message>
        <source>Waiting up to %1 minutes for the boot loader on %2: switch the device off and on</source>
        <translation>Bis zu %1 Minuten wird auf den Bootloader an %2 gewartet: Schalten Sie das Gerät aus und wieder ein</translation>
    </message>
    <message>
        <source>The device on %1 is restarting; waiting up to %2 minutes for its boot loader</source>
        <translation>Das Gerät an %1 startet neu; bis zu %2 Minuten wird auf seinen Bootloader gewartet</translation>
    </message>
    <message>
        <source>The boot loader answered; sending the image</source>
        <translation>Der Bootloader hat geantwortet; das Abbild wird gesendet</translation>
    </message>
</context>
<context>
    <name>Graph</name>
    <message>
        <source>%1
%2: %3 %4</source>
        <translation>%1
%2: %3 %4</translation>
    </message>
</context>
<context>
    <name>Job</name>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
</context>
<context>
    <name>LocalStorageHandler</name>
    <message>
        <source>no device connected</source>
        <translation>kein Gerät verbunden</translation>
    </message>
</context>
<context>
    <name>LocalStoragePostgres</name>
    <message>
        <source>Unable to reach the measurement server %1: %2</source>
        <translation>Der Messserver %1 ist nicht erreichbar: %2</translation>
    </message>
    <message>
        <source>The measurement server %1 refused the connection: %2</source>
        <translation>Der Messserver %1 hat die Verbindung abgelehnt: %2</translation>
    </message>
    <message>
        <source>The measurement server %1 stopped answering</source>
        <translation>Der Messserver %1 antwortet nicht mehr</translation>
    </message>
    <message>
        <source>The role %1 may not use the schema zeltra on %2: grant it zeltra_writer (a station) or zeltra_reader (reading only)</source>
        <translation>Die Rolle %1 darf das Schema zeltra auf %2 nicht nutzen: Geben Sie ihr zeltra_writer (eine Station) oder zeltra_reader (nur lesen)</translation>
    </message>
    <message>
        <source>The measurement server %1 has no measurement tables of version %2: run zelto-cli --database URL init-server once as the owner of the schema zeltra</source>
        <translation>Der Messserver %1 hat keine Messtabellen der Version %2: Führen Sie zelto-cli --database URL init-server einmal als Eigentümer des Schemas zeltra aus</translation>
    </message>
    <message>
        <source>The measurement tables on %1 are of version %2, older than this program&apos;s %3: run zelto-cli --database URL init-server once as the owner of the schema zeltra</source>
        <translation>Die Messtabellen auf %1 haben die Version %2, älter als die %3 dieses Programms: Führen Sie zelto-cli --database URL init-server einmal als Eigentümer des Schemas zeltra aus</translation>
    </message>
    <message>
        <source>%1 as %2, not encrypted</source>
        <translation>%1 als %2, nicht verschlüsselt</translation>
    </message>
    <message>
        <source>the server&apos;s certificate and name verified</source>
        <translation>Zertifikat und Name des Servers geprüft</translation>
    </message>
    <message>
        <source>the server&apos;s certificate verified, not its name</source>
        <translation>Zertifikat des Servers geprüft, nicht sein Name</translation>
    </message>
    <message>
        <source>the server not verified</source>
        <translation>Server nicht geprüft</translation>
    </message>
    <message>
        <source>%1 as %2, encrypted (%3), %4</source>
        <translation>%1 als %2, verschlüsselt (%3), %4</translation>
    </message>
    <message>
        <source>The measurement server %1 cannot be used: Qt&apos;s PostgreSQL driver is not installed (the package libqt5sql5-psql)</source>
        <translation>Der Messserver %1 kann nicht genutzt werden: Qts PostgreSQL-Treiber ist nicht installiert (das Paket libqt5sql5-psql)</translation>
    </message>
    <message numerus="yes">
        <source>Polls kept in the local file only (the server stores polls from %1 to %2): %n, the first at %3</source>
        <translation>
            <numerusform>Nur in der lokalen Datei behaltene Abfrage (der Server speichert Abfragen von %1 bis %2): %n, die erste um %3</numerusform>
            <numerusform>Nur in der lokalen Datei behaltene Abfragen (der Server speichert Abfragen von %1 bis %2): %n, die erste um %3</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LocalStorageRelay</name>
    <message>
        <source>The measurement server stopped answering</source>
        <translation>Der Messserver antwortet nicht mehr</translation>
    </message>
    <message>
        <source>Unable to open the local measurement file %1</source>
        <translation>Die lokale Messdatei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>The measurement server %1 does not store the polls: %2</source>
        <translation>Der Messserver %1 speichert die Abfragen nicht: %2</translation>
    </message>
    <message>
        <source>the role may only read; a station&apos;s role needs zeltra_writer</source>
        <translation>Die Rolle darf nur lesen; die Rolle einer Station braucht zeltra_writer</translation>
    </message>
</context>
<context>
    <name>LocalStorageSqlite</name>
    <message>
        <source>not a measurement database</source>
        <translation>keine Messdatenbank</translation>
    </message>
    <message>
        <source>its folder cannot be written (%1), and SQLite keeps the -wal and -shm files of the file&apos;s log there</source>
        <translation>in seinen Ordner kann nicht geschrieben werden (%1), und SQLite legt dort die -wal- und -shm-Dateien des Protokolls der Datei ab</translation>
    </message>
</context>
<context>
    <name>LogProcedure</name>
    <message>
        <source>The device on %1 has no log option</source>
        <translation>Das Gerät an %1 hat keine Protokolloption</translation>
    </message>
</context>
<context>
    <name>LogTableModel</name>
    <message>
        <source>correct</source>
        <translation>korrekt</translation>
    </message>
    <message>
        <source>correct, read %1 times</source>
        <translation>korrekt, %1-mal gelesen</translation>
    </message>
    <message>
        <source>CRC</source>
        <translation>CRC</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
</context>
<context>
    <name>LogViewDialog</name>
    <message>
        <source>Device log</source>
        <translation>Geräteprotokoll</translation>
    </message>
    <message>
        <source>Save as CSV…</source>
        <translation>Als CSV speichern…</translation>
    </message>
    <message numerus="yes">
        <source>%n log entries</source>
        <translation>
            <numerusform>%n Protokolleintrag</numerusform>
            <numerusform>%n Protokolleinträge</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The read ended after %n entries: %1</source>
        <translation>
            <numerusform>Das Lesen endete nach %n Eintrag: %1</numerusform>
            <numerusform>Das Lesen endete nach %n Einträgen: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Zelto Tool</source>
        <translation>Zelto Tool</translation>
    </message>
    <message>
        <source>Communication</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>&amp;COM port:</source>
        <translation>&amp;Schnittstelle:</translation>
    </message>
    <message>
        <source>Serial port</source>
        <translation>Serielle Schnittstelle</translation>
    </message>
    <message>
        <source>Serial &amp;number:</source>
        <translation>Serien&amp;nummer:</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>&amp;Model number:</source>
        <translation>&amp;Modellnummer:</translation>
    </message>
    <message>
        <source>Model number</source>
        <translation>Modellnummer</translation>
    </message>
    <message>
        <source>&amp;SW version:</source>
        <translation>S&amp;W-Version:</translation>
    </message>
    <message>
        <source>Software version</source>
        <translation>Softwareversion</translation>
    </message>
    <message>
        <source>H&amp;W version:</source>
        <translation>&amp;HW-Version:</translation>
    </message>
    <message>
        <source>Hardware version</source>
        <translation>Hardwareversion</translation>
    </message>
    <message>
        <source>Device h&amp;ealth</source>
        <translation>Geräte&amp;zustand</translation>
    </message>
    <message>
        <source>Device health</source>
        <translation>Gerätezustand</translation>
    </message>
    <message>
        <source>Device c&amp;lock</source>
        <translation>Geräte&amp;uhr</translation>
    </message>
    <message>
        <source>Device clock</source>
        <translation>Geräteuhr</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>Einstellungen laden</translation>
    </message>
    <message>
        <source>Synchronize</source>
        <translation>Abgleichen</translation>
    </message>
    <message>
        <source>Write to eeprom</source>
        <translation>Ins EEPROM schreiben</translation>
    </message>
    <message>
        <source>Measurement &amp;units:</source>
        <translation>Mess&amp;einheiten:</translation>
    </message>
    <message>
        <source>Pollutant unit</source>
        <translation>Einheit der Schadstoffe</translation>
    </message>
    <message>
        <source>ppm</source>
        <translation>ppm</translation>
    </message>
    <message>
        <source>µg/m³</source>
        <translation>µg/m³</translation>
    </message>
    <message>
        <source>Temperature unit</source>
        <translation>Einheit der Temperatur</translation>
    </message>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>°F</source>
        <translation>°F</translation>
    </message>
    <message>
        <source>Graph:</source>
        <translation>Diagramm:</translation>
    </message>
    <message>
        <source>Show graph</source>
        <translation>Diagramm zeigen</translation>
    </message>
    <message>
        <source>Firmware:</source>
        <translation>Firmware:</translation>
    </message>
    <message>
        <source>Update firmware</source>
        <translation>Firmware aktualisieren</translation>
    </message>
    <message>
        <source>Memory logging:</source>
        <translation>Speicherprotokoll:</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Device clock:</source>
        <translation>Geräteuhr:</translation>
    </message>
    <message>
        <source>Set to UTC</source>
        <translation>Auf UTC stellen</translation>
    </message>
    <message>
        <source>Eeprom</source>
        <translation>EEPROM</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <source>Live measurements</source>
        <translation>Aktuelle Messwerte</translation>
    </message>
    <message>
        <source>Export to csv</source>
        <translation>Als CSV exportieren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Gerät</translation>
    </message>
    <message>
        <source>Ser&amp;vice</source>
        <translation>&amp;Wartung</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Export measurements…</source>
        <translation>Messwerte &amp;exportieren…</translation>
    </message>
    <message>
        <source>Measurement &amp;database…</source>
        <translation>Mess&amp;datenbank…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>&amp;Synchronize</source>
        <translation>&amp;Abgleichen</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>&amp;Read log…</source>
        <translation>Protokoll &amp;lesen…</translation>
    </message>
    <message>
        <source>C&amp;lear log…</source>
        <translation>Protokoll lö&amp;schen…</translation>
    </message>
    <message>
        <source>&amp;Write to EEPROM</source>
        <translation>Ins EEPROM &amp;schreiben</translation>
    </message>
    <message>
        <source>Set clock to &amp;UTC</source>
        <translation>Uhr auf &amp;UTC stellen</translation>
    </message>
    <message>
        <source>Update &amp;firmware…</source>
        <translation>&amp;Firmware aktualisieren…</translation>
    </message>
    <message>
        <source>L&amp;oad configuration profile…</source>
        <translation>Konfigurationsprofil l&amp;aden…</translation>
    </message>
    <message>
        <source>S&amp;ave configuration profile…</source>
        <translation>Konfigurationsprofil s&amp;peichern…</translation>
    </message>
    <message>
        <source>EEPROM &amp;backup…</source>
        <translation>EEPROM-&amp;Sicherung…</translation>
    </message>
    <message>
        <source>EEPROM &amp;restore…</source>
        <translation>EEPROM &amp;wiederherstellen…</translation>
    </message>
    <message>
        <source>Show &amp;graph</source>
        <translation>&amp;Diagramm zeigen</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>&amp;About Zelto Tool</source>
        <translation>&amp;Über Zelto Tool</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>About Zelto Tool</source>
        <translation>Über Zelto Tool</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Zelto Tool %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Qt %2&lt;/p&gt;&lt;p&gt;Catalogue: %3&lt;br&gt;Database: %4&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Zelto Tool %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Qt %2&lt;/p&gt;&lt;p&gt;Katalog: %3&lt;br&gt;Datenbank: %4&lt;/p&gt;</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Last poll %1</source>
        <translation>Letzte Abfrage %1</translation>
    </message>
    <message>
        <source>Device is warming up</source>
        <translation>Das Gerät wärmt sich auf</translation>
    </message>
    <message>
        <source>Device is ready for measurements</source>
        <translation>Das Gerät ist messbereit</translation>
    </message>
    <message>
        <source>Device temperature is over the specified range</source>
        <translation>Die Gerätetemperatur liegt über dem zulässigen Bereich</translation>
    </message>
    <message>
        <source>Device has not stabilized yet</source>
        <translation>Das Gerät hat sich noch nicht stabilisiert</translation>
    </message>
    <message>
        <source>Device has hardware error</source>
        <translation>Das Gerät hat einen Hardwarefehler</translation>
    </message>
    <message>
        <source>Connecting to %1...</source>
        <translation>Verbinde mit %1 …</translation>
    </message>
    <message>
        <source>&lt;p&gt;Measurement server: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Messserver: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel connecting</source>
        <translation>Verbinden abbrechen</translation>
    </message>
    <message>
        <source>Write to EEPROM</source>
        <translation>Ins EEPROM schreiben</translation>
    </message>
    <message>
        <source>Go on without</source>
        <translation>Ohne sie fortfahren</translation>
    </message>
</context>
<context>
    <name>MainWindowController</name>
    <message>
        <source>No device catalogue found. Looked for:
%1</source>
        <translation>Kein Gerätekatalog gefunden. Gesucht wurde:
%1</translation>
    </message>
    <message>
        <source>Failed to load configuration from file %1: %2</source>
        <translation>Die Konfiguration aus der Datei %1 konnte nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>It describes no device model.</source>
        <translation>Sie beschreibt kein Gerätemodell.</translation>
    </message>
    <message>
        <source>The catalogue %1 lists more than %2 configuration items for %3; only the first %2 are shown and read from the device.</source>
        <translation>Der Katalog %1 führt für %3 mehr als %2 Konfigurationseinträge; nur die ersten %2 werden gezeigt und vom Gerät gelesen.</translation>
    </message>
    <message>
        <source>%1 automatically stores measurements to disk. Please select a directory where the measurements can be stored.</source>
        <translation>%1 speichert Messwerte selbsttätig auf der Platte. Bitte wählen Sie einen Ordner, in dem die Messwerte gespeichert werden können.</translation>
    </message>
    <message>
        <source>Zelto Tool</source>
        <translation>Zelto Tool</translation>
    </message>
    <message>
        <source>Choose where to store measurements</source>
        <translation>Ort für die Messwerte wählen</translation>
    </message>
    <message>
        <source>Unable to write measurements to disk. Unable to write to default location: %1 and no replacement directory was chosen. Exiting!</source>
        <translation>Messwerte können nicht auf die Platte geschrieben werden. Der vorgegebene Ort %1 ist nicht beschreibbar, und es wurde kein anderer Ordner gewählt. Das Programm wird beendet!</translation>
    </message>
    <message>
        <source>Unable to write measures to %1. Please choose another directory.</source>
        <translation>Messwerte können nicht nach %1 geschrieben werden. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Connected to %1 again and synchronised</source>
        <translation>Wieder mit %1 verbunden und abgeglichen</translation>
    </message>
    <message>
        <source>Error occurred with serial port communication: %1</source>
        <translation>Fehler in der Verbindung über die serielle Schnittstelle: %1</translation>
    </message>
    <message>
        <source>You have no permission to use %1. On Linux, add your user to the group that owns it, %2 (usually dialout): &quot;sudo usermod -aG %2 $USER&quot;, then log out and in again.</source>
        <translation>Sie dürfen %1 nicht benutzen. Unter Linux fügen Sie Ihren Benutzer der Gruppe hinzu, der die Schnittstelle gehört, %2 (meist dialout): „sudo usermod -aG %2 $USER“, dann ab- und wieder anmelden.</translation>
    </message>
    <message>
        <source>The connection on %1 was lost.</source>
        <translation>Die Verbindung an %1 ist abgebrochen.</translation>
    </message>
    <message>
        <source>The connection on %1 was lost: %2.</source>
        <translation>Die Verbindung an %1 ist abgebrochen: %2.</translation>
    </message>
    <message>
        <source>%1 failed. %2</source>
        <translation>%1 fehlgeschlagen. %2</translation>
    </message>
    <message>
        <source>No measurements found from given time period</source>
        <translation>Im gewählten Zeitraum gibt es keine Messwerte</translation>
    </message>
    <message>
        <source>Select where to save measurements to</source>
        <translation>Ort zum Speichern der Messwerte wählen</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Exporting measurements, please wait</source>
        <translation>Messwerte werden exportiert, bitte warten</translation>
    </message>
    <message>
        <source>Unable to save measurements to file %1: %2</source>
        <translation>Die Messwerte können nicht in der Datei %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Measurements saved to %1</source>
        <translation>Messwerte in %1 gespeichert</translation>
    </message>
    <message>
        <source>Unable to open %1!</source>
        <translation>%1 kann nicht geöffnet werden!</translation>
    </message>
    <message>
        <source>Selected %1 is %2 bytes, larger than the %3 bytes a Zeltra transmitter can hold. Please choose another file.</source>
        <translation>Die gewählte %1 hat %2 Bytes, mehr als die %3 Bytes, die ein Zeltra-Transmitter aufnehmen kann. Bitte wählen Sie eine andere Datei.</translation>
    </message>
    <message>
        <source>Selected %1 is empty!</source>
        <translation>Die gewählte %1 ist leer!</translation>
    </message>
    <message>
        <source>Reading the log</source>
        <translation>Das Lesen des Protokolls</translation>
    </message>
    <message>
        <source>The firmware update</source>
        <translation>Die Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>Writing the settings to EEPROM</source>
        <translation>Das Schreiben der Einstellungen ins EEPROM</translation>
    </message>
    <message>
        <source>Setting the device clock</source>
        <translation>Das Stellen der Geräteuhr</translation>
    </message>
    <message>
        <source>Restoring the EEPROM backup</source>
        <translation>Das Wiederherstellen der EEPROM-Sicherung</translation>
    </message>
    <message>
        <source>Backing up the EEPROM</source>
        <translation>Das Sichern des EEPROM</translation>
    </message>
    <message>
        <source>Exporting measurements</source>
        <translation>Der Export der Messwerte</translation>
    </message>
    <message>
        <source>Loading the configuration profile</source>
        <translation>Das Laden des Konfigurationsprofils</translation>
    </message>
    <message>
        <source>Saving the configuration profile</source>
        <translation>Das Speichern des Konfigurationsprofils</translation>
    </message>
    <message>
        <source>Reading log, please wait</source>
        <translation>Das Protokoll wird gelesen, bitte warten</translation>
    </message>
    <message>
        <source>Log is empty</source>
        <translation>Das Protokoll ist leer</translation>
    </message>
    <message>
        <source>Select where to save log to</source>
        <translation>Ort zum Speichern des Protokolls wählen</translation>
    </message>
    <message>
        <source>Unable to save log to file %1: %2</source>
        <translation>Das Protokoll kann nicht in der Datei %1 gespeichert werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>Log saved to %1 (%n entries)</source>
        <translation>
            <numerusform>Protokoll in %1 gespeichert (%n Eintrag)</numerusform>
            <numerusform>Protokoll in %1 gespeichert (%n Einträge)</numerusform>
        </translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Protokoll löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to clear the log?</source>
        <translation>Wollen Sie das Protokoll wirklich löschen?</translation>
    </message>
    <message>
        <source>Log cleared</source>
        <translation>Protokoll gelöscht</translation>
    </message>
    <message>
        <source>Write data to EEPROM</source>
        <translation>Daten ins EEPROM schreiben</translation>
    </message>
    <message>
        <source>Are you sure you want to write settings to EEPROM?</source>
        <translation>Wollen Sie die Einstellungen wirklich ins EEPROM schreiben?</translation>
    </message>
    <message>
        <source>Writing data to eeprom, please wait</source>
        <translation>Daten werden ins EEPROM geschrieben, bitte warten</translation>
    </message>
    <message>
        <source>Configuration written to EEPROM</source>
        <translation>Konfiguration ins EEPROM geschrieben</translation>
    </message>
    <message>
        <source>Setting device clock, please wait</source>
        <translation>Die Geräteuhr wird gestellt, bitte warten</translation>
    </message>
    <message>
        <source>Clock set to %1</source>
        <translation>Uhr auf %1 gestellt</translation>
    </message>
    <message>
        <source>Select where to write eeprom backup</source>
        <translation>Ort für die EEPROM-Sicherung wählen</translation>
    </message>
    <message>
        <source>Waiting for eeprom backup to be created from the device</source>
        <translation>Warten, bis die EEPROM-Sicherung vom Gerät erstellt ist</translation>
    </message>
    <message>
        <source>Backing up the EEPROM failed: %1. Nothing was written to %2.</source>
        <translation>Das Sichern des EEPROM ist fehlgeschlagen: %1. Nach %2 wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>Select eeprom backup file</source>
        <translation>EEPROM-Sicherungsdatei wählen</translation>
    </message>
    <message>
        <source>eeprom backup</source>
        <translation>EEPROM-Sicherung</translation>
    </message>
    <message>
        <source>Selected file is not a complete eeprom backup!</source>
        <translation>Die gewählte Datei ist keine vollständige EEPROM-Sicherung!</translation>
    </message>
    <message>
        <source>Waiting for eeprom backup to be written to device from file</source>
        <translation>Warten, bis die EEPROM-Sicherung aus der Datei ins Gerät geschrieben ist</translation>
    </message>
    <message>
        <source>The EEPROM was restored from %1 and read back: the device now holds exactly the file.</source>
        <translation>Das EEPROM wurde aus %1 wiederhergestellt und zurückgelesen: Das Gerät enthält jetzt genau die Datei.</translation>
    </message>
    <message>
        <source>Restoring %1 failed: %2. The device may not hold the file.</source>
        <translation>Das Wiederherstellen von %1 ist fehlgeschlagen: %2. Das Gerät enthält die Datei womöglich nicht.</translation>
    </message>
    <message>
        <source>Are you sure?</source>
        <translation>Sind Sie sicher?</translation>
    </message>
    <message>
        <source>Choosing invalid firmware or aborting firmware may render the device unusable. Are you sure you wish to continue?</source>
        <translation>Eine ungültige Firmware oder eine abgebrochene Aktualisierung kann das Gerät unbrauchbar machen. Wollen Sie wirklich fortfahren?</translation>
    </message>
    <message>
        <source>Please wait while update starts</source>
        <translation>Bitte warten, die Aktualisierung beginnt</translation>
    </message>
    <message>
        <source>Please reboot the device manually</source>
        <translation>Bitte starten Sie das Gerät von Hand neu</translation>
    </message>
    <message>
        <source>Select firmware file</source>
        <translation>Firmware-Datei wählen</translation>
    </message>
    <message>
        <source>firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Unable to open serial port: </source>
        <translation>Die serielle Schnittstelle kann nicht geöffnet werden: </translation>
    </message>
    <message>
        <source>Updating firmware, please wait.</source>
        <translation>Die Firmware wird aktualisiert, bitte warten.</translation>
    </message>
    <message>
        <source>Firmware updated</source>
        <translation>Firmware aktualisiert</translation>
    </message>
    <message>
        <source>A configuration profile needs a connected device of a model in the catalogue.</source>
        <translation>Ein Konfigurationsprofil braucht ein verbundenes Gerät eines Modells aus dem Katalog.</translation>
    </message>
    <message>
        <source>Load configuration profile</source>
        <translation>Konfigurationsprofil laden</translation>
    </message>
    <message>
        <source>configuration profile</source>
        <translation>Konfigurationsprofil</translation>
    </message>
    <message>
        <source>Nothing was sent: the profile %1 has errors.
%2</source>
        <translation>Nichts wurde gesendet: Das Profil %1 hat Fehler.
%2</translation>
    </message>
    <message>
        <source>Loading the configuration profile, please wait</source>
        <translation>Das Konfigurationsprofil wird geladen, bitte warten</translation>
    </message>
    <message>
        <source>Loading the profile %1 failed: %2</source>
        <translation>Das Laden des Profils %1 ist fehlgeschlagen: %2</translation>
    </message>
    <message numerus="yes">
        <source>Profile %1 loaded: %n values set; Write to EEPROM keeps them</source>
        <translation>
            <numerusform>Profil %1 geladen: %n Wert gesetzt; „Ins EEPROM schreiben“ behält ihn</numerusform>
            <numerusform>Profil %1 geladen: %n Werte gesetzt; „Ins EEPROM schreiben“ behält sie</numerusform>
        </translation>
    </message>
    <message>
        <source>Save configuration profile</source>
        <translation>Konfigurationsprofil speichern</translation>
    </message>
    <message>
        <source>Reading the configuration, please wait</source>
        <translation>Die Konfiguration wird gelesen, bitte warten</translation>
    </message>
    <message>
        <source>The profile %1 was not saved: %2</source>
        <translation>Das Profil %1 wurde nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>Unable to save the profile to %1: %2</source>
        <translation>Das Profil kann nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>Profile saved to %1 (%n values)</source>
        <translation>
            <numerusform>Profil in %1 gespeichert (%n Wert)</numerusform>
            <numerusform>Profil in %1 gespeichert (%n Werte)</numerusform>
        </translation>
    </message>
    <message>
        <source>No LOG option installed to device, unable to read or clear log.</source>
        <translation>Das Gerät hat keine Protokolloption; das Protokoll kann weder gelesen noch gelöscht werden.</translation>
    </message>
    <message>
        <source>Device %1 cannot be shown: there is no device catalogue. %2</source>
        <translation>Das Gerät %1 kann nicht gezeigt werden: Es gibt keinen Gerätekatalog. %2</translation>
    </message>
    <message>
        <source>Device %1 not supported. Please update Zelto Tool.</source>
        <translation>Das Gerät %1 wird nicht unterstützt. Bitte aktualisieren Sie Zelto Tool.</translation>
    </message>
    <message>
        <source>Measurements are stored again; %1 polls were lost</source>
        <translation>Messwerte werden wieder gespeichert; %1 Abfragen gingen verloren</translation>
    </message>
    <message>
        <source>%1 set to %2</source>
        <translation>%1 auf %2 gesetzt</translation>
    </message>
    <message numerus="yes">
        <source>%n polls sent to the server</source>
        <translation>
            <numerusform>%n Abfrage an den Server gesendet</numerusform>
            <numerusform>%n Abfragen an den Server gesendet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Measurement server %1 not reachable since %2; %n polls kept locally</source>
        <translation>
            <numerusform>Messserver %1 seit %2 nicht erreichbar; %n Abfrage lokal behalten</numerusform>
            <numerusform>Messserver %1 seit %2 nicht erreichbar; %n Abfragen lokal behalten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Measurement server %1 refuses the polls; %n polls kept locally</source>
        <translation>
            <numerusform>Messserver %1 lehnt die Abfragen ab; %n Abfrage lokal behalten</numerusform>
            <numerusform>Messserver %1 lehnt die Abfragen ab; %n Abfragen lokal behalten</numerusform>
        </translation>
    </message>
    <message>
        <source>%1

The polls are kept in the local file and sent once the server takes them.</source>
        <translation>%1

Die Abfragen bleiben in der lokalen Datei und werden gesendet, sobald der Server sie annimmt.</translation>
    </message>
    <message>
        <source>Connecting to %1 cancelled</source>
        <translation>Verbinden mit %1 abgebrochen</translation>
    </message>
    <message>
        <source>no useful answer for %1 seconds</source>
        <translation>seit %1 Sekunden keine brauchbare Antwort</translation>
    </message>
    <message>
        <source>no useful answer for %1 seconds; the device answered, but %2</source>
        <translation>seit %1 Sekunden keine brauchbare Antwort; das Gerät hat geantwortet, aber %2</translation>
    </message>
    <message>
        <source>Connecting to %1 was given up: %2.</source>
        <translation>Das Verbinden mit %1 wurde aufgegeben: %2.</translation>
    </message>
    <message>
        <source>Clearing the log</source>
        <translation>Löschen des Protokolls</translation>
    </message>
    <message>
        <source>the device stopped answering</source>
        <translation>das Gerät antwortet nicht mehr</translation>
    </message>
    <message>
        <source>the device</source>
        <translation>das Gerät</translation>
    </message>
    <message>
        <source>No answer from %1 on %2</source>
        <translation>Keine Antwort von %1 an %2</translation>
    </message>
    <message>
        <source>No answer from %1 on %2 since %3</source>
        <translation>Keine Antwort von %1 an %2 seit %3</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>Over %1 measurement names unknown to the catalogue: the further ones are shown, not stored</source>
        <translation>Über %1 dem Katalog unbekannte Messgrößen: die weiteren werden gezeigt, nicht gespeichert</translation>
    </message>
    <message>
        <source>Preparing the stored measurements for the graph, once...</source>
        <translation>Die gespeicherten Messwerte werden einmalig für das Diagramm vorbereitet …</translation>
    </message>
    <message>
        <source>Preparing the stored measurements</source>
        <translation>Das Vorbereiten der gespeicherten Messwerte</translation>
    </message>
    <message>
        <source>Restore EEPROM</source>
        <translation>EEPROM wiederherstellen</translation>
    </message>
    <message>
        <source>Restore %1 to the device %2 on %3? Its whole EEPROM will be overwritten.</source>
        <translation>%1 auf das Gerät %2 an %3 zurückspielen? Sein gesamtes EEPROM wird überschrieben.</translation>
    </message>
    <message>
        <source>Firmware update failed: %1

%2</source>
        <translation>Die Firmware-Aktualisierung ist fehlgeschlagen: %1

%2</translation>
    </message>
    <message>
        <source>Stop the restore? The EEPROM will be left partly written.</source>
        <translation>Die Wiederherstellung abbrechen? Das EEPROM bleibt dann nur teilweise beschrieben.</translation>
    </message>
    <message>
        <source>Stop the firmware update? The device will be left with an incomplete image and must be updated again before it runs.</source>
        <translation>Die Firmware-Aktualisierung abbrechen? Das Gerät hat dann ein unvollständiges Abbild und muss erneut aktualisiert werden, bevor es läuft.</translation>
    </message>
    <message>
        <source>Stop the firmware update? The device&apos;s firmware has not been changed yet.</source>
        <translation>Die Firmware-Aktualisierung abbrechen? Die Firmware des Geräts wurde noch nicht verändert.</translation>
    </message>
    <message>
        <source>The restore was stopped after %1 of %2 blocks: the EEPROM of %3 is partly written. Restore it again from %4 before the device is used.</source>
        <translation>Die Wiederherstellung wurde nach %1 von %2 Blöcken abgebrochen: Das EEPROM von %3 ist nur teilweise beschrieben. Stellen Sie es erneut aus %4 wieder her, bevor das Gerät benutzt wird.</translation>
    </message>
    <message>
        <source>The EEPROM of %1 was written in full, but reading it back was stopped: it is not known whether the device holds exactly %2.</source>
        <translation>Das EEPROM von %1 wurde vollständig geschrieben, aber das Zurücklesen wurde abgebrochen: Ob das Gerät genau %2 enthält, ist nicht bekannt.</translation>
    </message>
    <message>
        <source>The firmware update was stopped. %1</source>
        <translation>Die Firmware-Aktualisierung wurde abgebrochen. %1</translation>
    </message>
    <message>
        <source>Configuration profiles (*.profile *.txt);;All files (*)</source>
        <translation>Konfigurationsprofile (*.profile *.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1: connecting</source>
        <translation>%1: Verbindung wird aufgebaut</translation>
    </message>
    <message>
        <source>%1: connected</source>
        <translation>%1: verbunden</translation>
    </message>
    <message>
        <source>%1: not answering since %2</source>
        <translation>%1: keine Antwort seit %2</translation>
    </message>
    <message>
        <source>%1: not answering</source>
        <translation>%1: keine Antwort</translation>
    </message>
    <message>
        <source>%1: connection lost; connecting again once it is back</source>
        <translation>%1: Verbindung verloren; wird wieder aufgebaut, sobald der Anschluss zurück ist</translation>
    </message>
    <message>
        <source>%1: connection lost (%2); connecting again once it is back</source>
        <translation>%1: Verbindung verloren (%2); wird wieder aufgebaut, sobald der Anschluss zurück ist</translation>
    </message>
    <message>
        <source>%1: disconnected</source>
        <translation>%1: getrennt</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Das Trennen</translation>
    </message>
    <message numerus="yes">
        <source>%n values sent to the device are not written to its EEPROM: %1 would lose them. Write them first?</source>
        <translation>
            <numerusform>%n an das Gerät gesendeter Wert ist nicht in sein EEPROM geschrieben: %1 würde ihn verlieren. Zuerst schreiben?</numerusform>
            <numerusform>%n an das Gerät gesendete Werte sind nicht in sein EEPROM geschrieben: %1 würde sie verlieren. Zuerst schreiben?</numerusform>
        </translation>
    </message>
    <message>
        <source>Values not written</source>
        <translation>Nicht geschriebene Werte</translation>
    </message>
    <message>
        <source>Quitting</source>
        <translation>Das Beenden</translation>
    </message>
    <message>
        <source>EEPROM backup saved to %1 (%2 bytes)</source>
        <translation>EEPROM-Sicherung in %1 gespeichert (%2 Bytes)</translation>
    </message>
    <message>
        <source>%1 is the backup of the device %2, not of the connected device %3. Restore it to %3 all the same?</source>
        <translation>%1 ist die Sicherung des Geräts %2, nicht des verbundenen Geräts %3. Trotzdem auf %3 wiederherstellen?</translation>
    </message>
    <message numerus="yes">
        <source>%n polls held back: %1; they are stored once the other program lets go</source>
        <translation>
            <numerusform>%n Messung zurückgehalten: %1; sie wird gespeichert, sobald das andere Programm die Datei freigibt</numerusform>
            <numerusform>%n Messungen zurückgehalten: %1; sie werden gespeichert, sobald das andere Programm die Datei freigibt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n held polls stored late</source>
        <translation>
            <numerusform>%n zurückgehaltene Messung verspätet gespeichert</numerusform>
            <numerusform>%n zurückgehaltene Messungen verspätet gespeichert</numerusform>
        </translation>
    </message>
    <message>
        <source>Polls not stored</source>
        <translation>Messungen nicht gespeichert</translation>
    </message>
    <message numerus="yes">
        <source>%n polls are held back by another program&apos;s lock on the measurement database and are not stored yet: quitting now loses them. Quit anyway?</source>
        <translation>
            <numerusform>%n Messung wird von der Sperre eines anderen Programms auf der Messdatenbank zurückgehalten und ist noch nicht gespeichert: Beenden verwirft sie. Trotzdem beenden?</numerusform>
            <numerusform>%n Messungen werden von der Sperre eines anderen Programms auf der Messdatenbank zurückgehalten und sind noch nicht gespeichert: Beenden verwirft sie. Trotzdem beenden?</numerusform>
        </translation>
    </message>
    <message>
        <source>Measurements are not being stored in %1 (is the disk full, or the file read-only?): %2 polls lost since %3</source>
        <translation>Messwerte werden nicht in %1 gespeichert (ist die Platte voll oder die Datei schreibgeschützt?): %2 Abfragen seit %3 verloren</translation>
    </message>
    <message>
        <source>it did not answer</source>
        <translation>es hat nicht geantwortet</translation>
    </message>
    <message>
        <source>it answered, but %1</source>
        <translation>es hat geantwortet, aber %1</translation>
    </message>
    <message>
        <source>%1 was not set: the device did not take the value</source>
        <translation>%1 wurde nicht gesetzt: das Gerät hat den Wert nicht übernommen</translation>
    </message>
</context>
<context>
    <name>MeasureCommand</name>
    <message>
        <source>%1; the polls stay in the local file until it takes them</source>
        <translation>%1; die Abfragen bleiben in der lokalen Datei, bis er sie übernimmt</translation>
    </message>
    <message>
        <source>--count takes a whole number of polls</source>
        <translation>--count nimmt eine ganze Zahl von Abfragen</translation>
    </message>
    <message>
        <source>--interval takes seconds, up to a day</source>
        <translation>--interval nimmt Sekunden, bis zu einem Tag</translation>
    </message>
    <message>
        <source>Poll of %1 not stored in %2</source>
        <translation>Messung von %1 nicht gespeichert in %2</translation>
    </message>
    <message>
        <source>Poll of %1 held back: %2; it is stored once the other program lets go</source>
        <translation>Messung von %1 zurückgehalten: %2; sie wird gespeichert, sobald das andere Programm die Datei freigibt</translation>
    </message>
    <message numerus="yes">
        <source>Waiting to store %n held polls (stop to give them up)</source>
        <translation>
            <numerusform>Warte darauf, %n zurückgehaltene Messung zu speichern (Abbrechen gibt sie auf)</numerusform>
            <numerusform>Warte darauf, %n zurückgehaltene Messungen zu speichern (Abbrechen gibt sie auf)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n polls stored late</source>
        <translation>
            <numerusform>%n Messung verspätet gespeichert</numerusform>
            <numerusform>%n Messungen verspätet gespeichert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n held polls not stored in %1</source>
        <translation>
            <numerusform>%n zurückgehaltene Messung nicht gespeichert in %1</numerusform>
            <numerusform>%n zurückgehaltene Messungen nicht gespeichert in %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n held polls not stored</source>
        <translation>
            <numerusform>%n zurückgehaltene Messung nicht gespeichert</numerusform>
            <numerusform>%n zurückgehaltene Messungen nicht gespeichert</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MeasurementGraph</name>
    <message>
        <source>Measurements</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Date range</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>&amp;From</source>
        <translation>&amp;Von</translation>
    </message>
    <message>
        <source>Always show latest</source>
        <translation>Immer das Neueste zeigen</translation>
    </message>
    <message>
        <source>&amp;To</source>
        <translation>&amp;Bis</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>M&amp;inimum</source>
        <translation>M&amp;inimum</translation>
    </message>
    <message>
        <source>M&amp;aximum</source>
        <translation>M&amp;aximum</translation>
    </message>
    <message>
        <source>Manual range</source>
        <translation>Bereich von Hand</translation>
    </message>
    <message>
        <source>No measurements are stored yet.</source>
        <translation>Es sind noch keine Messwerte gespeichert.</translation>
    </message>
    <message>
        <source>This device has no measurements stored since %1.</source>
        <translation>Für dieses Gerät sind seit %1 keine Messwerte gespeichert.</translation>
    </message>
    <message>
        <source>This device has no measurements stored from %1 to %2. Choose another range, or tick &quot;Always show latest&quot; to see the latest ones.</source>
        <translation>Für dieses Gerät sind von %1 bis %2 keine Messwerte gespeichert. Wählen Sie einen anderen Bereich oder setzen Sie den Haken bei „Immer das Neueste zeigen“, um die neuesten zu sehen.</translation>
    </message>
    <message>
        <source>A&amp;xis</source>
        <translation>A&amp;chse</translation>
    </message>
    <message>
        <source>Without unit</source>
        <translation>Ohne Einheit</translation>
    </message>
    <message>
        <source>Tick a measurement in the list to draw it.</source>
        <translation>Haken Sie eine Messgröße in der Liste an, um sie zu zeichnen.</translation>
    </message>
</context>
<context>
    <name>MeasurementPrune</name>
    <message>
        <source>Unable to find the polls before %1: %2</source>
        <translation>Die Abfragen vor %1 lassen sich nicht finden: %2</translation>
    </message>
    <message>
        <source>No poll is stored at or after %1, so the prune would remove every poll: give --really if that is what you mean</source>
        <translation>Ab %1 ist keine Abfrage gespeichert, das Bereinigen entfernte also alle Abfragen: --really angeben, wenn das gemeint ist</translation>
    </message>
    <message>
        <source>The prune stopped at the polls from %1 to %2: %3. What was pruned before them stays pruned; run it again to carry on</source>
        <translation>Das Bereinigen hielt bei den Abfragen von %1 bis %2 an: %3. Was davor entfernt wurde, bleibt entfernt; zum Fortsetzen erneut ausführen</translation>
    </message>
    <message>
        <source>Would drop the month %1: %2 polls</source>
        <translation>Würde den Monat %1 verwerfen: %2 Abfragen</translation>
    </message>
    <message>
        <source>Dropped the month %1: %2 polls</source>
        <translation>Monat %1 verworfen: %2 Abfragen</translation>
    </message>
    <message>
        <source>Would delete %1 polls from %2 to %3</source>
        <translation>Würde %1 Abfragen von %2 bis %3 löschen</translation>
    </message>
    <message>
        <source>Deleted %1 polls from %2 to %3</source>
        <translation>%1 Abfragen von %2 bis %3 gelöscht</translation>
    </message>
    <message>
        <source>%1 polls before %2 have not reached the measurement server yet: let the station send them first, or give --really to prune them all the same</source>
        <translation>%1 Abfragen vor %2 haben den Messserver noch nicht erreicht: sie zuerst von der Station senden lassen oder --really angeben, um sie trotzdem zu entfernen</translation>
    </message>
</context>
<context>
    <name>MeasurementPush</name>
    <message>
        <source>Unable to read the measurement file</source>
        <translation>Die Messdatei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The push to %1 stopped after %2 of %3 polls: %4. The polls sent are kept; push again to send the rest.</source>
        <translation>Das Senden an %1 hat nach %2 von %3 Abfragen aufgehört: %4. Die gesendeten Abfragen bleiben; senden Sie erneut, um den Rest zu senden.</translation>
    </message>
</context>
<context>
    <name>MeasurementTable</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message numerus="yes">
        <source>%n s ago</source>
        <translation>
            <numerusform>vor %n s</numerusform>
            <numerusform>vor %n s</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n min ago</source>
        <translation>
            <numerusform>vor %n min</numerusform>
            <numerusform>vor %n min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n h ago</source>
        <translation>
            <numerusform>vor %n h</numerusform>
            <numerusform>vor %n h</numerusform>
        </translation>
    </message>
    <message>
        <source>Read at %1, %2</source>
        <translation>Gelesen um %1, %2</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>PruneCommand</name>
    <message>
        <source>--before takes an ISO 8601 time, such as 2025-01-01T00:00:00Z</source>
        <translation>--before erwartet eine Zeit nach ISO 8601, etwa 2025-01-01T00:00:00Z</translation>
    </message>
    <message>
        <source>--before %1 is later than now, so the prune would remove the newest polls too: give --really if that is what you mean</source>
        <translation>--before %1 liegt nach jetzt, das Bereinigen entfernte also auch die neuesten Abfragen: --really angeben, wenn das gemeint ist</translation>
    </message>
    <message>
        <source>No measurement database at %1</source>
        <translation>Keine Messdatenbank unter %1</translation>
    </message>
    <message>
        <source>No polls before %1: nothing to prune
</source>
        <translation>Keine Abfragen vor %1: nichts zu bereinigen
</translation>
    </message>
    <message>
        <source>Before %1, %2 whole months and %3 polls in all would go; nothing was changed
</source>
        <translation>Vor %1 würden %2 ganze Monate und insgesamt %3 Abfragen entfernt; nichts wurde geändert
</translation>
    </message>
    <message>
        <source>Pruned before %1: %2 whole months dropped, %3 polls removed in all
</source>
        <translation>Vor %1 bereinigt: %2 ganze Monate verworfen, insgesamt %3 Abfragen entfernt
</translation>
    </message>
    <message>
        <source>Stopped between two months or days: those told as dropped or deleted are gone, the rest is as it was; run prune again to carry on</source>
        <translation>Zwischen zwei Monaten oder Tagen angehalten: die als verworfen oder gelöscht gemeldeten sind entfernt, der Rest ist wie zuvor; zum Fortsetzen prune erneut ausführen</translation>
    </message>
</context>
<context>
    <name>PushCommand</name>
    <message>
        <source>push sends the polls of a file: give --database FILE</source>
        <translation>push sendet die Abfragen einer Datei: --database DATEI angeben</translation>
    </message>
    <message>
        <source>No measurement database at %1</source>
        <translation>Keine Messdatenbank unter %1</translation>
    </message>
    <message>
        <source>%1 polls stored on the server, %2 it held already
</source>
        <translation>%1 Abfragen auf dem Server gespeichert, %2 hatte er schon
</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Undefined</source>
        <translation>Nicht festgelegt</translation>
    </message>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>°F</source>
        <translation>°F</translation>
    </message>
    <message>
        <source>ppb</source>
        <translation>ppb</translation>
    </message>
    <message>
        <source>ppm</source>
        <translation>ppm</translation>
    </message>
    <message>
        <source>µg/m³</source>
        <translation>µg/m³</translation>
    </message>
    <message>
        <source>mbar</source>
        <translation>mbar</translation>
    </message>
    <message>
        <source>%RH</source>
        <translation>% rF</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>mm/h</source>
        <translation>mm/h</translation>
    </message>
    <message>
        <source>m/s</source>
        <translation>m/s</translation>
    </message>
    <message>
        <source>W/m2</source>
        <translation>W/m²</translation>
    </message>
</context>
<context>
    <name>SerialPortHandler</name>
    <message>
        <source>No serial port is selected.</source>
        <translation>Keine serielle Schnittstelle gewählt.</translation>
    </message>
    <message>
        <source>Unable to open port %1.</source>
        <translation>Die Schnittstelle %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Unable to open port %1: %2.</source>
        <translation>Die Schnittstelle %1 kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>The firmware image of %1 bytes is larger than the %2 bytes a Zeltra transmitter can hold.</source>
        <translation>Das Firmware-Abbild mit %1 Bytes ist größer als die %2 Bytes, die ein Zeltra-Transmitter aufnehmen kann.</translation>
    </message>
    <message>
        <source>The device did not confirm the update within %1 seconds of the last piece.</source>
        <translation>Das Gerät hat die Aktualisierung nicht binnen %1 Sekunden nach dem letzten Stück bestätigt.</translation>
    </message>
    <message>
        <source>The device refused piece %1 of %2.</source>
        <translation>Das Gerät hat Stück %1 von %2 abgelehnt.</translation>
    </message>
    <message>
        <source>The device did not answer piece %1 of %2.</source>
        <translation>Das Gerät hat auf Stück %1 von %2 nicht geantwortet.</translation>
    </message>
    <message>
        <source>No device answered on %1. Check that the cable is connected, that the device is powered, that %1 is the port the device is on, and that the device uses a baud rate of 115200.</source>
        <translation>An %1 hat kein Gerät geantwortet. Prüfen Sie, ob das Kabel angeschlossen ist, das Gerät Strom hat, %1 die Schnittstelle des Geräts ist und das Gerät 115200 Baud verwendet.</translation>
    </message>
    <message>
        <source>Unable to determine connected device type</source>
        <translation>Die Art des angeschlossenen Geräts ist nicht zu ermitteln</translation>
    </message>
    <message>
        <source>The device did not say how many entries its log holds.</source>
        <translation>Das Gerät hat nicht gesagt, wie viele Einträge sein Protokoll enthält.</translation>
    </message>
    <message>
        <source>The device&apos;s boot loader did not answer.</source>
        <translation>Der Bootloader des Geräts hat nicht geantwortet.</translation>
    </message>
    <message>
        <source>The device did not send the titles of its log.</source>
        <translation>Das Gerät hat die Spaltentitel seines Protokolls nicht gesendet.</translation>
    </message>
    <message>
        <source>Log entry %1 of %2 could not be read: the device did not answer it correctly.</source>
        <translation>Protokolleintrag %1 von %2 konnte nicht gelesen werden: Das Gerät hat nicht richtig geantwortet.</translation>
    </message>
    <message>
        <source>The device reported %1 log entries, more than a log can hold</source>
        <translation>Das Gerät hat %1 Protokolleinträge gemeldet, mehr als ein Protokoll fassen kann</translation>
    </message>
    <message>
        <source>The device on %1 answered, but %2. Check that %1 is the port of a Zeltra transmitter and that the device uses a baud rate of 115200.</source>
        <translation>Das Gerät an %1 hat geantwortet, aber %2. Prüfen Sie, ob %1 die Schnittstelle eines Zeltra-Transmitters ist und das Gerät eine Baudrate von 115200 verwendet.</translation>
    </message>
</context>
<context>
    <name>SerialPortJob</name>
    <message>
        <source>its reply was longer than %1 characters</source>
        <translation>seine Antwort war länger als %1 Zeichen</translation>
    </message>
    <message>
        <source>its reply was not understood: &quot;%1&quot;</source>
        <translation>seine Antwort wurde nicht verstanden: „%1“</translation>
    </message>
    <message>
        <source>it does not know the command: &quot;%1&quot;</source>
        <translation>es kennt den Befehl nicht: „%1“</translation>
    </message>
</context>
<context>
    <name>SerialPortJobReadValue</name>
    <message>
        <source>Refusing to send the parameter name %1: it holds a control character</source>
        <translation>Der Parametername %1 wird nicht gesendet: Er enthält ein Steuerzeichen</translation>
    </message>
</context>
<context>
    <name>SerialPortJobSetDate</name>
    <message>
        <source>Unable to set time, invalid timestamp given: %1</source>
        <translation>Die Zeit kann nicht gestellt werden, ungültiger Zeitstempel: %1</translation>
    </message>
</context>
<context>
    <name>SerialPortJobSetValue</name>
    <message>
        <source>Refusing to send the parameter %1: its name or value holds a control character</source>
        <translation>Der Parameter %1 wird nicht gesendet: Sein Name oder Wert enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>Refusing to send the parameter %1: the device cannot take the characters %2</source>
        <translation>Der Parameter %1 wird nicht gesendet: das Gerät kann die Zeichen %2 nicht aufnehmen</translation>
    </message>
</context>
<context>
    <name>SerialPortQueue</name>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>Connect to device</source>
        <translation>Mit dem Gerät verbinden</translation>
    </message>
    <message>
        <source>Read value</source>
        <translation>Wert lesen</translation>
    </message>
    <message>
        <source>Write value</source>
        <translation>Wert schreiben</translation>
    </message>
    <message>
        <source>Read measurements</source>
        <translation>Messwerte lesen</translation>
    </message>
    <message>
        <source>Read all log entries</source>
        <translation>Alle Protokolleinträge lesen</translation>
    </message>
    <message>
        <source>Read single log value</source>
        <translation>Einzelnen Protokollwert lesen</translation>
    </message>
    <message>
        <source>Writing settings to EEPROM</source>
        <translation>Einstellungen in das EEPROM schreiben</translation>
    </message>
    <message>
        <source>Erasing log</source>
        <translation>Protokoll löschen</translation>
    </message>
    <message>
        <source>Set device clock</source>
        <translation>Geräteuhr stellen</translation>
    </message>
    <message>
        <source>Read device clock</source>
        <translation>Geräteuhr lesen</translation>
    </message>
    <message>
        <source>Read device model</source>
        <translation>Gerätemodell lesen</translation>
    </message>
    <message>
        <source>Factory reset</source>
        <translation>Werkseinstellungen wiederherstellen</translation>
    </message>
    <message>
        <source>Restart device</source>
        <translation>Gerät neu starten</translation>
    </message>
    <message>
        <source>Update firmware</source>
        <translation>Firmware aktualisieren</translation>
    </message>
    <message>
        <source>Transmit firmware to device</source>
        <translation>Firmware an das Gerät übertragen</translation>
    </message>
    <message>
        <source>Read eeprom block from device</source>
        <translation>EEPROM-Block vom Gerät lesen</translation>
    </message>
    <message>
        <source>Write eeprom block to device</source>
        <translation>EEPROM-Block auf das Gerät schreiben</translation>
    </message>
</context>
<context>
    <name>ServerAddress</name>
    <message>
        <source>Not a server address: %1 (expected postgresql://user@host:port/dbname)</source>
        <translation>Keine Serveradresse: %1 (erwartet: postgresql://benutzer@host:port/datenbank)</translation>
    </message>
    <message>
        <source>The server address %1 holds a password: put it in ~/.pgpass or PGPASSWORD instead</source>
        <translation>Die Serveradresse %1 enthält ein Passwort: Legen Sie es stattdessen in ~/.pgpass oder PGPASSWORD ab</translation>
    </message>
    <message>
        <source>Wrong port %1 in the server address %2: a whole number from 1 to 65535</source>
        <translation>Falscher Port %1 in der Serveradresse %2: eine ganze Zahl von 1 bis 65535</translation>
    </message>
    <message>
        <source>Unknown connection parameter %1 in the server address %2</source>
        <translation>Unbekannter Verbindungsparameter %1 in der Serveradresse %2</translation>
    </message>
    <message>
        <source>Wrong value %1 for %2 in the server address %3: one of %4</source>
        <translation>Falscher Wert %1 für %2 in der Serveradresse %3: einer von %4</translation>
    </message>
    <message>
        <source>Wrong value %1 for %2 in the server address %3: a whole number</source>
        <translation>Falscher Wert %1 für %2 in der Serveradresse %3: eine ganze Zahl</translation>
    </message>
    <message>
        <source>The value of %1 in the server address %2 holds a semicolon, which the PostgreSQL driver cannot pass on</source>
        <translation>Der Wert von %1 in der Serveradresse %2 enthält ein Semikolon, das der PostgreSQL-Treiber nicht weitergeben kann</translation>
    </message>
    <message>
        <source>The number of ports (%2) in the server address %1 is neither one for all hosts nor the number of hosts (%3)</source>
        <translation>Die Zahl der Ports (%2) in der Serveradresse %1 ist weder einer für alle Hosts noch die Zahl der Hosts (%3)</translation>
    </message>
    <message>
        <source>The server address holds a zero byte (%00), which the PostgreSQL driver cannot pass on</source>
        <translation>Die Serveradresse enthält ein Nullbyte (%00), das der PostgreSQL-Treiber nicht weitergeben kann</translation>
    </message>
    <message>
        <source>%1 is given twice in the server address %2</source>
        <translation>%1 ist in der Serveradresse %2 zweimal angegeben</translation>
    </message>
</context>
<context>
    <name>ServerCommand</name>
    <message>
        <source>init-server takes the server from --database postgresql://user@host:port/dbname</source>
        <translation>init-server nimmt den Server aus --database postgresql://benutzer@host:port/datenbank</translation>
    </message>
    <message numerus="yes">
        <source>%n polls moved; init-server again goes on with the rest</source>
        <translation>
            <numerusform>%n Messung verschoben; ein weiteres init-server macht mit dem Rest weiter</numerusform>
            <numerusform>%n Messungen verschoben; ein weiteres init-server macht mit dem Rest weiter</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ServerInitialisation</name>
    <message>
        <source>Unable to prepare the measurement tables on %1: %2</source>
        <translation>Die Messtabellen auf %1 können nicht vorbereitet werden: %2</translation>
    </message>
    <message>
        <source>the polls of %1 in %2 found no list of types</source>
        <translation>für die Messungen von %1 aus %2 fand sich keine Liste der Messgrößen</translation>
    </message>
    <message numerus="yes">
        <source>%1 %2: %n polls moved (%3 of %4)</source>
        <translation>
            <numerusform>%1 %2: %n Messung verschoben (%3 von %4)</numerusform>
            <numerusform>%1 %2: %n Messungen verschoben (%3 von %4)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The upgrade on %1 stopped after %n polls moved: %2. init-server again goes on with the rest</source>
        <translation>
            <numerusform>Die Erneuerung auf %1 hielt nach %n verschobenen Messung an: %2. Ein weiteres init-server macht mit dem Rest weiter</numerusform>
            <numerusform>Die Erneuerung auf %1 hielt nach %n verschobenen Messungen an: %2. Ein weiteres init-server macht mit dem Rest weiter</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ServerPrune</name>
    <message>
        <source>another session held the poll table for more than 10 seconds (a long export or dashboard query)</source>
        <translation>eine andere Sitzung hielt die Abfragetabelle länger als 10 Sekunden (ein langer Export oder eine Dashboard-Abfrage)</translation>
    </message>
    <message>
        <source>Only the owner of the measurement tables, the role %1, may prune them; %2 is a station&apos;s or a reader&apos;s role: run prune with --database naming %1</source>
        <translation>Nur der Eigentümer der Messtabellen, die Rolle %1, darf sie bereinigen; %2 ist die Rolle einer Station oder eines Lesers: prune mit --database ausführen, das %1 nennt</translation>
    </message>
</context>
<context>
    <name>ServerSchema</name>
    <message>
        <source>The schema zeltra is at version %1 already: nothing changed</source>
        <translation>Das Schema zeltra hat bereits die Version %1: nichts geändert</translation>
    </message>
    <message>
        <source>The schema zeltra is ready at version %1, with the roles zeltra_writer and zeltra_reader</source>
        <translation>Das Schema zeltra ist in Version %1 bereit, mit den Rollen zeltra_writer und zeltra_reader</translation>
    </message>
    <message>
        <source>The schema zeltra was upgraded from version %1 to %2</source>
        <translation>Das Schema zeltra wurde von Version %1 auf %2 erneuert</translation>
    </message>
</context>
<context>
    <name>SummaryUpgrade</name>
    <message>
        <source>The stored measurements could not be prepared for the graph (%1); long ranges draw slowly until the next start tries again</source>
        <translation>Die gespeicherten Messwerte konnten nicht für das Diagramm vorbereitet werden (%1); lange Zeiträume werden langsam gezeichnet, bis der nächste Start es erneut versucht</translation>
    </message>
    <message>
        <source>The stored measurements were prepared for the graph, but cannot be used (%1)</source>
        <translation>Die gespeicherten Messwerte wurden für das Diagramm vorbereitet, können aber nicht verwendet werden (%1)</translation>
    </message>
</context>
<context>
    <name>TimeInput</name>
    <message>
        <source>%1 does not exist in the time zone %2: the clocks skip it; give the time with its offset, such as %3</source>
        <translation>%1 gibt es in der Zeitzone %2 nicht: die Uhren überspringen diese Zeit; geben Sie die Zeit mit ihrem Versatz an, etwa %3</translation>
    </message>
</context>
<context>
    <name>WaitDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ZeltoCli</name>
    <message>
        <source>&apos;zelto-cli help %1&apos; tells more.
</source>
        <translation>&apos;zelto-cli help %1&apos; sagt mehr.
</translation>
    </message>
    <message>
        <source>No command given</source>
        <translation>Kein Befehl angegeben</translation>
    </message>
    <message>
        <source>Unknown command %1</source>
        <translation>Unbekannter Befehl %1</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>%1 needs --%2</source>
        <translation>%1 braucht --%2</translation>
    </message>
    <message>
        <source>%1 takes no arguments</source>
        <translation>%1 nimmt keine Argumente</translation>
    </message>
    <message>
        <source>%1 takes one %2</source>
        <translation>%1 nimmt ein %2</translation>
    </message>
    <message>
        <source>%1 takes %2</source>
        <translation>%1 nimmt %2</translation>
    </message>
    <message>
        <source>%1 takes one command</source>
        <translation>%1 nimmt einen Befehl</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Device catalogue: %1</source>
        <translation>Gerätekatalog: %1</translation>
    </message>
    <message>
        <source>Device catalogue: none found; looked for
  %1</source>
        <translation>Gerätekatalog: keiner gefunden; gesucht wurde
  %1</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version zeigen und beenden.</translation>
    </message>
    <message>
        <source>Read the device catalogue from FILE.</source>
        <translation>Den Gerätekatalog aus DATEI lesen.</translation>
    </message>
    <message>
        <source>List the serial port PATH and select it.</source>
        <translation>Die serielle Schnittstelle PFAD aufführen und wählen.</translation>
    </message>
    <message>
        <source>Connect once the window is shown.</source>
        <translation>Verbinden, sobald das Fenster gezeigt wird.</translation>
    </message>
    <message>
        <source>Save an image of the window to FILE once the first live values are shown, then quit.</source>
        <translation>Ein Bild des Fensters in DATEI speichern, sobald die ersten aktuellen Werte gezeigt werden, dann beenden.</translation>
    </message>
    <message>
        <source>Configuration and data tool for Zeltra air-quality transmitters.</source>
        <translation>Konfigurations- und Datenwerkzeug für Zeltra-Luftgütetransmitter.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>There is no display to show the window on: DISPLAY and WAYLAND_DISPLAY are not set. Start it in a desktop session, or use zelto-cli on the command line.</source>
        <translation>Es gibt keine Anzeige für das Fenster: DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt. Starten Sie es in einer Desktop-Sitzung, oder verwenden Sie zelto-cli auf der Kommandozeile.</translation>
    </message>
    <message>
        <source>Write the debug lines of every part to stderr.</source>
        <translation>Die Fehlersuchzeilen aller Teile auf stderr schreiben.</translation>
    </message>
</context>
</TS>
