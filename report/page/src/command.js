// The command spot of the dialogue detail: a shell command with a copy button. What command
// to show is decided elsewhere; this only shows a given text (or hides the spot for none).
import { el } from './dom.js';

export function createCommandSpot() {
    const code = el('code', { id: 'dlg-command-text' });
    const status = el('span', { class: 'copy-status', role: 'status' });
    const button = el('button', { type: 'button', id: 'dlg-command-copy' }, 'Copy');
    const spot = el('section', { class: 'command-spot', id: 'dlg-command', hidden: true, 'aria-label': 'Command' },
        el('h3', {}, 'Command'), el('pre', {}, code), el('div', { class: 'command-actions' }, button, status));
    button.addEventListener('click', async () => {
        status.textContent = (await copyText(code.textContent)) ? 'Copied.' : 'Copying failed: select the text and copy it.';
    });
    // Shows text as the command; null or '' hides the spot.
    const showCommand = (text) => {
        code.textContent = text ?? '';
        status.textContent = '';
        spot.hidden = !text;
    };
    return { element: spot, showCommand };
}

async function copyText(text) {
    try {
        await navigator.clipboard.writeText(text);
        return true;
    } catch {
        // A page opened from disk may have no clipboard access: copy through a selection.
        const area = el('textarea', { readonly: true, class: 'offscreen' });
        area.value = text;
        document.body.append(area);
        area.select();
        const done = document.execCommand('copy');
        area.remove();
        return done;
    }
}
