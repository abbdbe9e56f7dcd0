/*
 * Decides whether a signer meets a requirement text, a chain of clauses joined by "and". The text
 * is cut into tokens, Parser turns these into clauses, and ClauseCheck tests each clause against
 * the facts about the signer. Text that does not parse completely gives no requirement, and
 * `holds` then answers false. There is no "or", "not" or grouping.
 */
#include "CodeRequirement.h"

#include <QRegularExpression>

namespace {

// `certificate leaf[subject.OU] = "AB"` becomes the words certificate and leaf, the bracket
// subject.OU, an equals sign and the string AB.
struct Token {
    enum class Kind { word, bracket, equals, string };
    Kind kind;
    QString text;
};

bool isWordCharacter(QChar c) {
    // ASCII only, where QChar::isLetterOrNumber would also let in letters and digits of other
    // scripts.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

std::optional<QList<Token>> tokenize(const QString& text) {
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'=') {
            tokens.append({Token::Kind::equals, {}});
            ++i;
        } else if (c == u'[') {
            // The text up to the next "]" is kept as it stands, spaces included, so "[ subject.OU
            // ]" will not match a field name later.
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0) {
                return std::nullopt;
            }
            tokens.append({Token::Kind::bracket, text.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c == u'"') {
            QString value;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                QChar d = text.at(i++);
                if (d == u'"') {
                    closed = true;
                    break;
                }
                // A backslash makes the next character literal, so an escaped quote does not end
                // the string. A backslash at the very end has nothing to escape and fails.
                if (d == u'\\') {
                    if (i >= text.size()) {
                        return std::nullopt;
                    }
                    d = text.at(i++);
                }
                value.append(d);
            }
            if (!closed) {
                return std::nullopt;
            }
            tokens.append({Token::Kind::string, value});
        } else if (isWordCharacter(c)) {
            const qsizetype start = i;
            while (i < text.size() && isWordCharacter(text.at(i))) {
                ++i;
            }
            tokens.append({Token::Kind::word, text.mid(start, i - start)});
        } else {
            // A character outside the grammar, such as a bracket "(" or a "/", rejects the whole
            // text rather than being skipped.
            return std::nullopt;
        }
    }
    return tokens;
}

// Reads the tokens from left to right with one position and never steps back: a clause that fails
// halfway has used up tokens, which does no harm because the whole parse fails with it.
class Parser {
public:
    explicit Parser(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    std::optional<QList<CodeRequirement::Clause>> requirement() {
        QList<CodeRequirement::Clause> clauses;
        // At least one clause is needed, so empty text fails, and so does text ending in "and".
        do {
            std::optional<CodeRequirement::Clause> one = clause();
            if (!one) {
                return std::nullopt;
            }
            clauses.append(*one);
        } while (takeWord(u"and"));
        // Tokens left over mean that part of the requirement was not understood; accepting the
        // rest would check less than the text asks.
        if (m_next != m_tokens.size()) {
            return std::nullopt;
        }
        return clauses;
    }

private:
    std::optional<CodeRequirement::Clause> clause() {
        if (takeWord(u"anchor")) {
            if (takeWord(u"apple") && takeWord(u"generic")) {
                return CodeRequirement::Anchored{};
            }
            return std::nullopt;
        }
        if (!takeWord(u"certificate")) {
            return std::nullopt;
        }
        const std::optional<CodeRequirement::Slot> which = slot();
        const std::optional<Token> field = take(Token::Kind::bracket);
        if (!which || !field) {
            return std::nullopt;
        }
        if (field->text == u"subject.OU") {
            if (!take(Token::Kind::equals)) {
                return std::nullopt;
            }
            const std::optional<Token> unit = take(Token::Kind::string);
            if (!unit) {
                return std::nullopt;
            }
            return CodeRequirement::SubjectUnitIs{*which, unit->text};
        }
        static const QRegularExpression extensionField(
            QStringLiteral("^field\\.([0-9]+(?:\\.[0-9]+)+)$"));
        const QRegularExpressionMatch match = extensionField.match(field->text);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        return CodeRequirement::HasExtension{*which, match.captured(1)};
    }

    std::optional<CodeRequirement::Slot> slot() {
        if (takeWord(u"leaf")) {
            return CodeRequirement::Slot{CodeRequirement::Slot::Kind::leaf, 0};
        }
        if (takeWord(u"root")) {
            return CodeRequirement::Slot{CodeRequirement::Slot::Kind::root, 0};
        }
        const std::optional<Token> number = take(Token::Kind::word);
        if (!number) {
            return std::nullopt;
        }
        bool isNumber = false;
        // The word must be a number as a whole: "1" gives index 1, while "1a" or a number too
        // large for int fails.
        const int index = number->text.toInt(&isNumber);
        if (!isNumber || index < 0) {
            return std::nullopt;
        }
        return CodeRequirement::Slot{CodeRequirement::Slot::Kind::index, index};
    }

    std::optional<Token> take(Token::Kind kind) {
        // The position moves only on a match, so a caller may try one form after another, as
        // `slot` does with leaf, root and a number.
        if (m_next < m_tokens.size() && m_tokens.at(m_next).kind == kind) {
            return m_tokens.at(m_next++);
        }
        return std::nullopt;
    }

    bool takeWord(QStringView word) {
        if (m_next < m_tokens.size() && m_tokens.at(m_next).kind == Token::Kind::word &&
            m_tokens.at(m_next).text == word) {
            ++m_next;
            return true;
        }
        return false;
    }

    QList<Token> m_tokens;
    qsizetype m_next = 0;
};

// Returns a pointer into the signer's chain, valid as long as that chain is unchanged, or null
// when the slot is not there. In a chain of three, leaf is 0, root is 2 and index 3 gives null.
const CertificateFacts* certificateAt(const CodeRequirement::Slot& slot,
                                      const SignerFacts& signer) {
    qsizetype index = slot.index;
    if (slot.kind == CodeRequirement::Slot::Kind::leaf) {
        index = 0;
    } else if (slot.kind == CodeRequirement::Slot::Kind::root) {
        // Only a chain that reached the anchor has a root worth asking about.
        if (!signer.anchored) {
            return nullptr;
        }
        // An empty chain gives -1 here, which the range test below turns into null.
        index = signer.chain.size() - 1;
    }
    return index >= 0 && index < signer.chain.size() ? &signer.chain.at(index) : nullptr;
}

// Visitor with one overload for each kind of clause; a new kind needs its own, or std::visit will
// not compile.
struct ClauseCheck {
    const SignerFacts& signer;

    bool operator()(const CodeRequirement::Anchored&) const { return signer.anchored; }
    bool operator()(const CodeRequirement::HasExtension& clause) const {
        const CertificateFacts* certificate = certificateAt(clause.slot, signer);
        // A missing certificate makes the clause false. Leaf and numbered slots are looked up
        // whether or not the chain reached the anchor; asking for that is the job of the Anchored
        // clause.
        return certificate && certificate->extensionOIDs.contains(clause.oid);
    }
    bool operator()(const CodeRequirement::SubjectUnitIs& clause) const {
        const CertificateFacts* certificate = certificateAt(clause.slot, signer);
        // A subject may hold several units, and one equal to the clause's is enough.
        return certificate && certificate->subjectOUs.contains(clause.unit);
    }
};

} // namespace

std::optional<CodeRequirement> CodeRequirement::parse(const QString& text) {
    std::optional<QList<Token>> tokens = tokenize(text);
    if (!tokens) {
        return std::nullopt;
    }
    std::optional<QList<Clause>> clauses = Parser(std::move(*tokens)).requirement();
    if (!clauses) {
        return std::nullopt;
    }
    CodeRequirement requirement;
    requirement.m_clauses = std::move(*clauses);
    return requirement;
}

bool CodeRequirement::holds(const QString& text, const SignerFacts& signer) {
    const std::optional<CodeRequirement> requirement = parse(text);
    // Text that cannot be parsed counts as not met, so a mistyped requirement refuses every
    // signer.
    return requirement && requirement->isMetBy(signer);
}

bool CodeRequirement::isMetBy(const SignerFacts& signer) const {
    const ClauseCheck check{signer};
    for (const Clause& clause : m_clauses) {
        if (!std::visit(check, clause)) {
            return false;
        }
    }
    // With no clauses the loop finds nothing to refuse, so this keeps an empty requirement from
    // being met by everyone.
    return !m_clauses.isEmpty();
}
