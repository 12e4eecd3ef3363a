// Building elements. Text from the capture only ever goes in through textContent and
// setAttribute (never as markup), so nothing in it can become an element or a script.

// An element: el('td', { class: 'num', title: text }, 'text', childNode, ...).
export function el(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
        if (value !== null && value !== undefined && value !== false) node.setAttribute(name, value === true ? '' : String(value));
    }
    append(node, children);
    return node;
}

export function append(node, children) {
    for (const child of children.flat()) {
        if (child === null || child === undefined || child === false) continue;
        node.append(child instanceof Node ? child : document.createTextNode(String(child)));
    }
    return node;
}

// A definition list from [term, description] pairs; a description may be a node.
export function definitions(pairs, attributes = {}) {
    const list = el('dl', attributes);
    for (const [term, description] of pairs) list.append(el('dt', {}, term), el('dd', {}, description));
    return list;
}

// The sentence a section shows in place of its content when the run has nothing for it.
export function emptyNote(text) {
    return el('p', { class: 'empty' }, text);
}
