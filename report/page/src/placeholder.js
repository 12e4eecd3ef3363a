// The text in page.html that the page data replaces. It is valid JSON itself, so that the bare
// asset opens and says it holds no data. Only the build and the encoders use it: the page's own
// code must not hold this text, since it has to occur in the asset exactly once.
export const kPlaceholder = '{"qel-page":"no data"}';
