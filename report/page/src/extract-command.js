// The qelhost command that extracts the selected dialogue from the run's inputs (-w with --call),
// quoted for a POSIX shell, and copying it.

// A word for a POSIX shell: in single quotes, where nothing is special but the quote itself, which
// is closed, escaped and reopened ('\''). Every text survives, spaces, quotes and line breaks too.
export function shellQuote(word) {
    return `'${String(word).replaceAll("'", "'\\''")}'`;
}

// A name for the extracted capture from the Call-ID: its letters, digits and . _ @ - (others as _), at most 60.
export function captureName(callId, dialogue) {
    const stem = callId === null || callId === undefined || callId === ''
        ? `dialogue-${dialogue}` : String(callId).replace(/[^A-Za-z0-9._@-]/g, '_').slice(0, 60);
    return `call-${stem}.pcap`;
}

// An option's value that begins with '-' is given as --option=VALUE, so that it is not read as an option.
function optionWord(option, value) {
    return String(value).startsWith('-') ? `${option}=${shellQuote(value)}` : `${option} ${shellQuote(value)}`;
}

// An input named like an option is given as ./NAME; standard input ('-') stays as it is.
function inputWord(name) {
    return name !== '-' && name.startsWith('-') ? shellQuote(`./${name}`) : shellQuote(name);
}

// The command: qelhost, the options that shaped the run's analysis, the Call-ID, the capture, the inputs.
export function extractCommand(run, callId, dialogue) {
    const words = ['qelhost'];
    // Each argument one word, --option or --option=VALUE.
    for (const argument of run.arguments ?? []) {
        const at = argument.indexOf('=');
        words.push(at < 0 ? argument : `${argument.slice(0, at + 1)}${shellQuote(argument.slice(at + 1))}`);
    }
    words.push(optionWord('--call', callId), optionWord('-w', captureName(callId, dialogue)));
    for (const input of run.inputs ?? []) words.push(inputWord(input));
    return words.join(' ');
}

// Copies the text to the clipboard; where the page may not (no clipboard, or refused), selects the
// node's text for the user to copy. Resolves to 'copied' or 'selected'.
export async function copyText(text, node) {
    try {
        if (!navigator.clipboard?.writeText) throw new Error('no clipboard');
        await navigator.clipboard.writeText(text);
        return 'copied';
    } catch {
        const range = document.createRange();
        range.selectNodeContents(node);
        const selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        return 'selected';
    }
}
